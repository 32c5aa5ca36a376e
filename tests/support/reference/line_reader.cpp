/*
 * Streams a file through one buffer and hands out its lines as views, mostly straight into that
 * buffer. ReadLine gets raw lines from ReadRawLine, which searches the unread bytes between begin_
 * and end_ and calls Fill when no line end is found there. Fill moves or replaces the buffer, so a
 * view into it must be used or copied before the next read. When Ctrl-Z ends the text only at the
 * end of the file, each raw line is also measured, and Sort decides whether it goes out now, is
 * held, or releases what was held.
 */
#include "support/reference/line_reader.h"

#include <algorithm>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace lumatrak::reference {
namespace {
constexpr char kCtrlZ = 0x1A;
constexpr size_t kInitialBuffer = 64 * 1024;
}  // namespace

// A piece of nothing but Ctrl-Z leaves contentEnd alone, so a trailing run split over two pieces
// still counts as one. "ab" and a Ctrl-Z, then another Ctrl-Z, give length 3 and then 4, with
// contentEnd 2 both times.
void LineReader::Shape::ExtendEndingInCtrlZ(const char* bytes, size_t n) {
  size_t content = n;
  while (content > 0 && bytes[content - 1] == kCtrlZ) --content;
  if (content > 0) contentEnd = length + content;
  length += n;
}

// At least 2 * kMaxLine bytes of capacity: ReadRawLine calls Fill with at most 255 unread bytes,
// so there is room to read more once they are moved to the front.
LineReader::LineReader(File& file, size_t buffer_size, CtrlZ ctrl_z, Lines lines)
    : file_(file),
      ctrl_z_(ctrl_z),
      lines_(lines),
      max_capacity_(std::max(buffer_size, 2 * kMaxLine)),
      capacity_(std::min(max_capacity_, kInitialBuffer)),
      buffer_(new char[capacity_]) {}

bool LineReader::Fill() {
  if (at_end_of_text_) return false;
  if (begin_ > 0) {
    // Keep what is left of the current line at the front of the buffer.
    std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  // Grows only after a read that filled the buffer: by default 64 KiB doubles up to 1 MiB, while a
  // small file stays at the first size.
  if (filled_ && capacity_ < max_capacity_) {
    const size_t grown = std::min(max_capacity_, 2 * capacity_);
    std::unique_ptr<char[]> larger(new char[grown]);
    std::memcpy(larger.get(), buffer_.get(), end_);
    buffer_ = std::move(larger);
    capacity_ = grown;
  }
  if (end_ == capacity_) return false;
  const size_t got = file_.Read(buffer_.get() + end_, capacity_ - end_);
  filled_ = end_ + got == capacity_;
  if (got == 0) {
    at_end_of_text_ = true;
    return false;
  }
  // Bytes from the first Ctrl-Z on are dropped. If it is the first byte read, this call adds
  // nothing yet returns true, and the next one returns false.
  if (ctrl_z_ == CtrlZ::kEndsText) {
    if (const void* z = std::memchr(buffer_.get() + end_, kCtrlZ, got)) {
      end_ = static_cast<size_t>(static_cast<const char*>(z) - buffer_.get());
      at_end_of_text_ = true;
      return true;
    }
  }
  end_ += got;
  return true;
}

// Lines are short, so one pass that looks for both line-end bytes sixteen at
// a time beats a library search per byte value and per line.
size_t LineReader::FindLineEnd() const {
  const char* const base = buffer_.get();
  const char* p = base + begin_;
  const char* const end = base + end_;
#ifdef __SSE2__
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  // Loads stop when fewer than 16 bytes are left, so bytes past end_ are not examined; the loop
  // below takes the rest.
  for (; end - p >= 16; p += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const int hits =
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf)));
    // Bit n of hits stands for byte n, so the lowest set bit is the first line end: "abc" CR LF
    // sets bits 3 and 4, and the result is p's offset plus 3.
    if (hits != 0) return static_cast<size_t>(p - base) + static_cast<size_t>(__builtin_ctz(hits));
  }
#endif
  for (; p < end; ++p) {
    if (*p == '\r' || *p == '\n') return static_cast<size_t>(p - base);
  }
  return end_;
}

void LineReader::ConsumeLineEnd(size_t pos) {
  begin_ = pos + 1;
  if (buffer_[pos] != '\r') return;
  if (begin_ < end_) {
    if (buffer_[begin_] == '\n') ++begin_;
  } else {
    skip_lf_ = true;  // the LF, if any, is in the next read
  }
}

void LineReader::SkipRestOfLine(Shape* shape) {
  for (;;) {
    const size_t pos = FindLineEnd();
    if (pos < end_) {
      if (shape != nullptr) shape->Extend(buffer_.get() + begin_, pos - begin_);
      ConsumeLineEnd(pos);
      return;
    }
    if (shape != nullptr) shape->Extend(buffer_.get() + begin_, end_ - begin_);
    begin_ = end_;
    if (!Fill()) return;
  }
}

template <bool kMeasure>
bool LineReader::ReadWholeLine(std::string_view* line, Shape* shape) {
  whole_.clear();
  for (;;) {
    // The flag outlasts the refill, because the byte after the CR can only be checked once it is
    // in the buffer. Otherwise a CR LF split between reads would give an extra empty line.
    if (skip_lf_ && begin_ < end_) {
      skip_lf_ = false;
      if (buffer_[begin_] == '\n') ++begin_;
    }
    const size_t pos = FindLineEnd();
    const char* const start = buffer_.get() + begin_;
    const size_t length = (pos < end_ ? pos : end_) - begin_;
    whole_.append(start, length);
    if constexpr (kMeasure) shape->Extend(start, length);
    if (pos < end_) {
      ConsumeLineEnd(pos);
      *line = whole_;
      return true;
    }
    begin_ = end_;
    if (!Fill()) {
      if (skip_lf_ && begin_ < end_) continue;
      // The last line has no line end.
      *line = whole_;
      return !whole_.empty();
    }
  }
}

template <bool kMeasure>
inline __attribute__((always_inline)) bool LineReader::ReadRawLine(std::string_view* line,
                                                                   Shape* shape) {
  if (lines_ == Lines::kWhole) return ReadWholeLine<kMeasure>(line, shape);
  for (;;) {
    if (skip_lf_ && begin_ < end_) {
      skip_lf_ = false;
      if (buffer_[begin_] == '\n') ++begin_;
    }
    const size_t pos = FindLineEnd();
    if (pos < end_) {
      *line = std::string_view(buffer_.get() + begin_, std::min(pos - begin_, kMaxLine));
      // The shape covers the whole line even when *line is cut, so Ctrl-Z bytes beyond kMaxLine
      // still count.
      if constexpr (kMeasure) shape->Extend(buffer_.get() + begin_, pos - begin_);
      ConsumeLineEnd(pos);
      return true;
    }
    // The kept bytes are copied out first, since skipping the rest refills the buffer over them.
    // Exactly 255 bytes are not yet too long: the line end may come with the next read.
    if (end_ - begin_ > kMaxLine) {
      std::memcpy(long_line_, buffer_.get() + begin_, kMaxLine);
      if constexpr (kMeasure) shape->Extend(buffer_.get() + begin_, end_ - begin_);
      begin_ = end_;
      SkipRestOfLine(kMeasure ? shape : nullptr);
      *line = std::string_view(long_line_, kMaxLine);
      return true;
    }
    if (!Fill()) {
      if (skip_lf_ && begin_ < end_) continue;
      if (begin_ == end_) return false;
      // The last line has no line end.
      *line = std::string_view(buffer_.get() + begin_, end_ - begin_);
      if constexpr (kMeasure) shape->Extend(buffer_.get() + begin_, end_ - begin_);
      begin_ = end_;
      return true;
    }
  }
}

void LineReader::Hold(std::string_view line, const Shape& shape) {
  held_[heldSlot_].assign(line);
  heldSize_ = line.size();
  // contentEnd measures the uncut line: for 300 bytes ending in two Ctrl-Z it is 298, but only 255
  // were kept.
  heldContent_ = static_cast<size_t>(std::min<uint64_t>(line.size(), shape.contentEnd));
  heldEmptyLines_ = 0;
  holding_ = true;
}

bool LineReader::ReadLine(std::string_view* line) {
  if (ctrl_z_ == CtrlZ::kEndsText) return ReadRawLine<false>(line, nullptr);
  for (;;) {
    // Released lines go out before any read, because releasedLine_ may point into the buffer that
    // a read would change.
    if (releasing_ && TakeReleased(line)) return true;
    Shape shape;
    std::string_view raw;
    if (!ReadRawLine<true>(&raw, &shape)) {
      // With heldContent_ 0 the held line was Ctrl-Z bytes only, so there is nothing to give out.
      if (!holding_ || heldContent_ == 0) return false;
      // Only Ctrl-Z bytes and line ends follow: they end the text.
      holding_ = false;
      *line = std::string_view(held_[heldSlot_]).substr(0, heldContent_);
      return true;
    }
    // Nearly every line: it has text and does not end in Ctrl-Z.
    if (!holding_ && shape.length > 0 && shape.contentEnd == shape.length) {
      *line = raw;
      return true;
    }
    if (Sort(raw, shape, line)) return true;
  }
}

bool LineReader::TakeReleased(std::string_view* line) {
  if (releasingHeld_) {
    releasingHeld_ = false;
    *line = std::string_view(held_[releasedSlot_]).substr(0, releasedSize_);
    return true;
  }
  // Empty lines need no storage, only a count.
  if (releasedEmptyLines_ > 0) {
    --releasedEmptyLines_;
    *line = std::string_view();
    return true;
  }
  releasing_ = false;
  if (releasingLine_) {
    releasingLine_ = false;
    *line = releasedLine_;
    return true;
  }
  return false;
}

bool LineReader::Sort(std::string_view raw, const Shape& shape, std::string_view* line) {
  if (shape.length == 0) {
    if (holding_) {
      ++heldEmptyLines_;
      return false;
    }
    *line = raw;
    return true;
  }
  if (shape.contentEnd == 0) {
    // Ctrl-Z bytes only: no line to give out, but they may end the text.
    if (!holding_) Hold(std::string_view(), shape);
    return false;
  }
  const bool endsInCtrlZ = shape.contentEnd < shape.length;
  if (holding_) {
    // The text goes on: the held line and the empty lines after it were
    // ordinary lines. The line just read follows them, or is held in turn.
    releasing_ = true;
    // A held size of 0 marks a line of Ctrl-Z bytes only, which is not given out even when the
    // text goes on.
    releasingHeld_ = heldSize_ > 0;
    releasedSlot_ = heldSlot_;
    releasedSize_ = heldSize_;
    releasedEmptyLines_ = heldEmptyLines_;
    holding_ = false;
    if (endsInCtrlZ) {
      // The released line still lives in the old slot, so the new one goes into the other. The
      // release fields are set before this because Hold resets the held ones.
      heldSlot_ ^= 1;
      Hold(raw, shape);
    } else {
      releasedLine_ = raw;
      releasingLine_ = true;
    }
    return false;
  }
  if (endsInCtrlZ) {
    Hold(raw, shape);
    return false;
  }
  *line = raw;
  return true;
}

}  // namespace lumatrak::reference
