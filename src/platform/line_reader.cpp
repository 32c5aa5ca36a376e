#include "platform/line_reader.h"

#include <algorithm>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace lumatrak {
namespace {
constexpr char kCtrlZ = 0x1A;
constexpr size_t kInitialBuffer = 64 * 1024;
}  // namespace

LineReader::LineReader(File& file, size_t buffer_size)
    : file_(file),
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
  if (const void* z = std::memchr(buffer_.get() + end_, kCtrlZ, got)) {
    end_ = static_cast<size_t>(static_cast<const char*>(z) - buffer_.get());
    at_end_of_text_ = true;
    return true;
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
  for (; end - p >= 16; p += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const int hits =
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf)));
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

void LineReader::SkipRestOfLine() {
  for (;;) {
    const size_t pos = FindLineEnd();
    if (pos < end_) {
      ConsumeLineEnd(pos);
      return;
    }
    begin_ = end_;
    if (!Fill()) return;
  }
}

bool LineReader::ReadLine(std::string_view* line) {
  for (;;) {
    if (skip_lf_ && begin_ < end_) {
      skip_lf_ = false;
      if (buffer_[begin_] == '\n') ++begin_;
    }
    const size_t pos = FindLineEnd();
    if (pos < end_) {
      *line = std::string_view(buffer_.get() + begin_, std::min(pos - begin_, kMaxLine));
      ConsumeLineEnd(pos);
      return true;
    }
    if (end_ - begin_ > kMaxLine) {
      std::memcpy(long_line_, buffer_.get() + begin_, kMaxLine);
      begin_ = end_;
      SkipRestOfLine();
      *line = std::string_view(long_line_, kMaxLine);
      return true;
    }
    if (!Fill()) {
      if (skip_lf_ && begin_ < end_) continue;
      if (begin_ == end_) return false;
      // The last line has no line end.
      *line = std::string_view(buffer_.get() + begin_, end_ - begin_);
      begin_ = end_;
      return true;
    }
  }
}

}  // namespace lumatrak
