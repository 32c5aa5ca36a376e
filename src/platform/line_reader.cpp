#include "platform/line_reader.h"

#include <algorithm>
#include <cstring>

namespace lumatrak {
namespace {
constexpr char kCtrlZ = 0x1A;
}

LineReader::LineReader(File& file, size_t buffer_size)
    : file_(file),
      capacity_(std::max(buffer_size, 2 * kMaxLine)),
      buffer_(new char[capacity_]) {}

bool LineReader::Fill() {
  if (at_end_of_text_) return false;
  if (begin_ > 0) {
    // Keep what is left of the current line at the front of the buffer.
    std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
    end_ -= begin_;
    next_cr_ = next_cr_ >= begin_ ? next_cr_ - begin_ : 0;
    next_lf_ = next_lf_ >= begin_ ? next_lf_ - begin_ : 0;
    begin_ = 0;
  }
  if (end_ == capacity_) return false;
  const size_t got = file_.Read(buffer_.get() + end_, capacity_ - end_);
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

size_t LineReader::Find(char c, size_t* cache) {
  if (*cache < begin_) *cache = begin_;
  if (*cache < end_ && buffer_[*cache] == c) return *cache;
  const void* hit = std::memchr(buffer_.get() + *cache, c, end_ - *cache);
  *cache = hit ? static_cast<size_t>(static_cast<const char*>(hit) - buffer_.get()) : end_;
  return *cache;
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
    const size_t pos = std::min(Find('\r', &next_cr_), Find('\n', &next_lf_));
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
    const size_t pos = std::min(Find('\r', &next_cr_), Find('\n', &next_lf_));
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
