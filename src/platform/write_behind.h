#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/batch_pipe.h"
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

  // An empty buffer of bufferSize bytes; waits while all are taken.
  std::vector<char> Take() { return pipe_.Take().bytes; }
  // The buffer's first `used` bytes are the next ones of the file.
  void Hand(std::vector<char> buffer, size_t used) { pipe_.Hand({std::move(buffer), used}); }
  // Waits until every handed byte is written and every sync on the way is done.
  void Finish();

 private:
  static constexpr int kBuffers = 8;

  struct Chunk {
    std::vector<char> bytes;
    size_t used;
  };

  void Write(const Chunk& chunk);

  File& file_;
  uint64_t syncEvery_;
  // The writing thread's own.
  uint64_t unsynced_ = 0;
  std::optional<SyncBehind> syncBehind_;
  BatchPipe<Chunk> pipe_;  // last: its thread uses the rest
};

}  // namespace lumatrak
