#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/fault_injection.h"
#include "platform/file_system.h"

namespace lumatrak {

// Reads a file from its current position on a thread of its own, a few
// chunks ahead of the reader, so that the kernel's copy of the file (or the
// inflation of a gzip'd one) is done while the reader scans the chunk before.
// The reader scans the chunks where they were read, without a copy; each
// leaves kRoom bytes free before its data, where the reader can put the
// unfinished line of the chunk before. Memory is the few chunks, however
// large the file.
//
// The file must not be used by anyone else while the thread reads it. A read
// that fails throws its FatalIoError from the Next that reaches it, once
// every chunk before it was given out; the reads behind a chunk are counted
// by a fault layer only when the chunk is given out (see DeferredFileOps),
// so the faults met are the same in every run.
class ReadAhead {
 public:
  static constexpr size_t kRoom = 256;

  // A chunk of the file: `size` bytes at `data`, and kRoom bytes before them
  // that are the reader's to write; size 0 is the end of the file.
  struct Chunk {
    char* data;
    size_t size;
  };

  // Starts reading `file` in chunks of `chunkSize` bytes (at least 1), with
  // `chunks` of them going round (at least 3: the reader holds two).
  ReadAhead(File& file, size_t chunkSize, int chunks);
  // Waits for a read under way; no other is begun.
  ~ReadAhead();
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // The next chunk of the file, waiting for it while it is read. The chunk
  // given out by the call before this one stays as it is until the next
  // call; the one before that goes back to be read into again. After the
  // end or a failure, every call gives the end. Throws the FatalIoError (or
  // bad_alloc) of a failed read, and the injected fault of a fault layer.
  Chunk Next();

 private:
  struct Slot {
    std::unique_ptr<char[]> bytes;  // kRoom bytes, then the chunk
    size_t size = 0;
    bool ready = false;  // read, and not yet given back
    std::exception_ptr failure;
    DeferredFileOps ops;  // what the read did through a fault layer
  };

  void Run();

  File& file_;
  size_t chunkSize_;
  std::vector<Slot> slots_;
  // The reader's own: the slot it takes next, and how many it holds.
  size_t taken_ = 0;
  size_t held_ = 0;
  bool ended_ = false;  // the end (or a failure) was given out
  std::mutex mutex_;
  std::condition_variable read_;   // a slot read
  std::condition_variable freed_;  // a slot given back, or the end
  size_t freeSlots_;
  bool stopping_ = false;
  std::thread thread_;  // last: it starts once the rest is ready
};

}  // namespace lumatrak
