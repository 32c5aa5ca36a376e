#pragma once

#include <memory>

#include "platform/clock.h"
#include "platform/fault_injection.h"
#include "platform/file_system.h"

namespace lumatrak {

// In builds with test hooks, the environment can make one file operation
// fail (LUMATRAK_FAULT=op:k:errno, with LUMATRAK_FAULT_REPORT naming a file
// that learns whether it fired), fix the date (LUMATRAK_TODAY=yyyy-mm-dd)
// and make the monotonic clock advance n milliseconds at every reading
// (LUMATRAK_CLOCK_STEP_MS=n), so that every interval the program waits for
// seems to have passed. LUMATRAK_PAUSE=op:k:prefix makes the k-th call of
// op on a file whose name starts with prefix wait before it is made: the
// run creates the file LUMATRAK_PAUSE_FLAG names and goes on once the test
// has removed it. Release builds compile this to a pass-through.
class TestHooks {
 public:
  TestHooks(FileSystem& fs, Clock& clock);

  FileSystem& file_system() { return faults_ ? *faults_ : fs_; }
  Clock& clock() { return fixed_clock_ ? *fixed_clock_ : clock_; }

  // Records whether the injected fault fired.
  void Finish();

 private:
  FileSystem& fs_;
  Clock& clock_;
  std::unique_ptr<FaultInjectingFileSystem> faults_;
  std::unique_ptr<FixedClock> fixed_clock_;
};

}  // namespace lumatrak
