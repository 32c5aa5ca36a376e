#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/file_system.h"
#include "platform/sync_behind.h"

namespace lumatrak {

// Writes a file's bytes on a thread of its own, in the order they are handed
// over, while the caller makes the next ones: copying a large output into
// the system's cache is a good part of the work of making it. When asked to,
// it also has the file forced to the disk every `syncEvery` bytes on the way
// (see SyncBehind). The caller fills buffers that come from here, a few at a
// time, so memory stays the same whatever the size of the file. A failed
// write or sync throws its FatalIoError in the caller's thread, from the
// next Take or from Finish.
class WriteBehind {
 public:
  // `syncEvery` 0 forces nothing to the disk.
  WriteBehind(File& file, size_t bufferSize, uint64_t syncEvery);
  // Waits for a write or sync under way; what is not begun is dropped.
  ~WriteBehind();
  WriteBehind(const WriteBehind&) = delete;
  WriteBehind& operator=(const WriteBehind&) = delete;

  // An empty buffer of bufferSize bytes; waits while all are taken.
  std::vector<char> Take();
  // The buffer's first `used` bytes are the next ones of the file.
  void Hand(std::vector<char> buffer, size_t used);
  // Waits until every handed byte is written and every sync on the way is done.
  void Finish();

 private:
  static constexpr int kBuffers = 8;

  struct Pending {
    std::vector<char> buffer;
    size_t used;
  };

  void Run();
  void WriteOne(const Pending& pending);
  void ThrowFailure();

  File& file_;
  size_t bufferSize_;
  uint64_t syncEvery_;
  uint64_t unsynced_ = 0;                 // the thread's own
  std::optional<SyncBehind> syncBehind_;  // the thread's own
  std::mutex mutex_;
  std::condition_variable wake_;     // a buffer to write, or the end
  std::condition_variable changed_;  // a buffer written, or a failure
  std::deque<Pending> pending_;
  std::vector<std::vector<char>> free_;
  int made_ = 0;  // buffers made so far, at most kBuffers
  bool writing_ = false;
  bool stopping_ = false;
  std::exception_ptr failure_;
  std::thread thread_;
};

}  // namespace lumatrak
