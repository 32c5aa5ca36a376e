#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "platform/write_behind.h"

namespace lumatrak {

// An output file replaced whole: written to a temporary file beside it
// (the name, a tag of this run's own and ".tmp"), forced to the disk,
// renamed over the name, and the directory forced too. Whatever fails, and
// whenever the object goes before Commit, the temporary is removed, also
// when SIGTERM, SIGINT or SIGHUP ends the run (OpenMode::kCreateTemporary):
// the name holds the previous file or the new one, never a part of one. The
// name "" is standard output, written straight through and never forced to
// the disk.
//
// A file of more than one chunk is written by a thread of its own while the
// caller makes the next chunks, and forced to the disk every `syncEvery`
// bytes on the way, so that the disk works while the file is made and the
// final sync has little left (see WriteBehind).
class ReplacedFile {
 public:
  static constexpr uint64_t kSyncEvery = 16 << 20;
  static constexpr size_t kMaxRoom = 64 * 1024;

  // Creates the temporary file; throws FatalIoError when it cannot.
  ReplacedFile(FileSystem& fs, const std::string& name, uint64_t syncEvery = kSyncEvery);
  ~ReplacedFile();
  ReplacedFile(const ReplacedFile&) = delete;
  ReplacedFile& operator=(const ReplacedFile&) = delete;

  // Collects the text; it reaches the file in large writes. Throws FatalIoError.
  void Write(std::string_view text);
  // Room for up to `n` bytes (at most kMaxRoom) at the end of what is
  // collected, for a caller that makes its text in place; Added then says
  // how many of them it filled. Throws FatalIoError.
  char* Room(size_t n);
  void Added(size_t n) { used_ += n; }

  // Writes what is collected, syncs, closes and renames. Throws FatalIoError.
  void Commit();

 private:
  void Flush();

  FileSystem& fs_;
  std::string name_;
  std::string temporary_;  // "" for standard output
  std::unique_ptr<File> file_;
  uint64_t syncEvery_;
  std::optional<WriteBehind> writeBehind_;  // started when the first chunk is full
  std::vector<char> chunk_;                 // what is collected: the first used_ bytes
  size_t used_ = 0;
  bool committed_ = false;
};

}  // namespace lumatrak
