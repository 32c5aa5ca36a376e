#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "platform/file_system.h"

namespace lumatrak {

// Reads a DOS or Unix text file one line at a time, with large reads and
// memchr scans so that a log of gigabytes streams at close to memory speed.
// A line ends at CR (an LF right after it belongs to that line end) or at a
// lone LF; Ctrl-Z ends the text; only the first kMaxLine bytes of a line are
// kept and the rest of it is skipped; a last line without an end counts.
class LineReader {
 public:
  static constexpr size_t kMaxLine = 255;
  static constexpr size_t kDefaultBuffer = size_t{1} << 20;

  // The buffer starts small and grows, up to buffer_size, while reads fill it:
  // large reads for a large log, little memory for a small list file.
  explicit LineReader(File& file, size_t buffer_size = kDefaultBuffer);

  // Sets *line to the next line (valid until the next call) and returns true,
  // or returns false at the end of the text. Read errors throw FatalIoError.
  bool ReadLine(std::string_view* line);

 private:
  // Appends more of the file to the buffer; false when nothing more comes.
  bool Fill();
  // Position of the first CR or LF at or after begin_, or end_ when there is none yet.
  size_t FindLineEnd() const;
  // Skips the rest of an over-long line, up to and including its line end.
  void SkipRestOfLine();
  // Consumes the line end at `pos` (CR, LF or CR LF).
  void ConsumeLineEnd(size_t pos);

  File& file_;
  size_t max_capacity_;
  size_t capacity_;
  bool filled_ = false;  // the last read filled the buffer
  std::unique_ptr<char[]> buffer_;
  size_t begin_ = 0;
  size_t end_ = 0;
  bool at_end_of_text_ = false;  // end of file or Ctrl-Z reached; nothing more to read
  bool skip_lf_ = false;         // the last line ended with CR at the buffer's end
  char long_line_[kMaxLine];
};

}  // namespace lumatrak
