#pragma once

// The log's line reader as it was before its line-end search read whole
// blocks: the reference that the faster reader is compared with. It also
// gives lines whole, however long, for the heads and tails of long lines
// (and the reference harvest's binkd lines) to be judged by.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/line_reader.h"

namespace lumatrak::reference {

// Reads a DOS or Unix text file one line at a time, with large reads and
// memchr scans so that a log of gigabytes streams at close to memory speed.
// A line ends at CR (an LF right after it belongs to that line end) or at a
// lone LF; Ctrl-Z ends the text as `ctrl_z` says; only the first kMaxLine
// bytes of a line are kept and the rest of it is skipped, unless whole lines
// are asked for; a last line without an end counts.
class LineReader {
 public:
  static constexpr size_t kMaxLine = 255;
  static constexpr size_t kDefaultBuffer = size_t{1} << 20;

  // What is kept of a line longer than kMaxLine bytes.
  enum class Lines {
    kCut,    // its first kMaxLine bytes
    kWhole,  // all of it, however long
  };

  // The buffer starts small and grows, up to buffer_size, while reads fill it:
  // large reads for a large log, little memory for a small list file.
  explicit LineReader(File& file, size_t buffer_size = kDefaultBuffer,
                      CtrlZ ctrl_z = CtrlZ::kEndsText, Lines lines = Lines::kCut);

  // Sets *line to the next line (valid until the next call) and returns true,
  // or returns false at the end of the text. Read errors throw FatalIoError.
  bool ReadLine(std::string_view* line);

 private:
  // The whole line behind a kept line, for the Ctrl-Z rule of logs.
  struct Shape {
    uint64_t length = 0;      // bytes of the whole line
    uint64_t contentEnd = 0;  // end of the line without its trailing Ctrl-Z bytes

    // Takes in the next n bytes of the line.
    void Extend(const char* bytes, size_t n) {
      if (n > 0 && bytes[n - 1] != '\x1A') {
        length += n;
        contentEnd = length;
      } else {
        ExtendEndingInCtrlZ(bytes, n);
      }
    }
    void ExtendEndingInCtrlZ(const char* bytes, size_t n);
  };

  // The next line as the file has it; false at the end of the text. With
  // kMeasure, *shape learns the whole line behind it.
  template <bool kMeasure>
  bool ReadRawLine(std::string_view* line, Shape* shape);
  // ReadRawLine for Lines::kWhole.
  template <bool kMeasure>
  bool ReadWholeLine(std::string_view* line, Shape* shape);
  // Appends more of the file to the buffer; false when nothing more comes.
  bool Fill();
  // Position of the first CR or LF at or after begin_, or end_ when there is none yet.
  size_t FindLineEnd() const;
  // Skips the rest of an over-long line, up to and including its line end,
  // extending *shape over what it skips.
  void SkipRestOfLine(Shape* shape);
  // Consumes the line end at `pos` (CR, LF or CR LF).
  void ConsumeLineEnd(size_t pos);
  // Copies a line ending in Ctrl-Z aside until it is known whether the
  // Ctrl-Z bytes end the text.
  void Hold(std::string_view line, const Shape& shape);
  // Gives out the next released line; false when none is left.
  bool TakeReleased(std::string_view* line);
  // Takes a line that is empty, ends in Ctrl-Z or comes while one is held:
  // sets *line and returns true when it is to be given out now.
  bool Sort(std::string_view raw, const Shape& shape, std::string_view* line);

  File& file_;
  CtrlZ ctrl_z_;
  Lines lines_;
  size_t max_capacity_;
  size_t capacity_;
  bool filled_ = false;  // the last read filled the buffer
  std::unique_ptr<char[]> buffer_;
  size_t begin_ = 0;
  size_t end_ = 0;
  bool at_end_of_text_ = false;  // end of file or Ctrl-Z reached; nothing more to read
  bool skip_lf_ = false;         // the last line ended with CR at the buffer's end
  char long_line_[kMaxLine];
  std::string whole_;  // the line of ReadWholeLine

  // kEndsTextOnlyAtTheEnd: a line ending in Ctrl-Z (or a line of Ctrl-Z
  // bytes only, which holds nothing to give out) is held, with the empty
  // lines after it, until a line with other bytes shows that the text goes
  // on (all are then given out whole) or the file ends (the held line is
  // given out without its trailing Ctrl-Z bytes, the empty lines not at all).
  std::string held_[2];
  int heldSlot_ = 0;
  bool holding_ = false;
  size_t heldSize_ = 0;
  size_t heldContent_ = 0;  // the held line's bytes before its trailing Ctrl-Z run
  uint64_t heldEmptyLines_ = 0;
  // Lines released, to give out in this order before anything more is read.
  bool releasing_ = false;  // any of the three below
  bool releasingHeld_ = false;
  int releasedSlot_ = 0;
  size_t releasedSize_ = 0;
  uint64_t releasedEmptyLines_ = 0;
  bool releasingLine_ = false;
  std::string_view releasedLine_;
};

}  // namespace lumatrak::reference
