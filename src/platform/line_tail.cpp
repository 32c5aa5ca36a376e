/*
 * Merges each piece of a line into two windows of at most 255 bytes, dropping the oldest bytes
 * first.
 */
#include "platform/line_tail.h"

#include <algorithm>
#include <cstring>

namespace lumatrak {

void LineTail::Append(const char* bytes, size_t n) {
  size_t content = n;
  while (content > 0 && bytes[content - 1] == '\x1A') --content;
  // The bytes before this piece's own trailing Ctrl-Z run end the content.
  if (content > 0) contentSize_ = Last(bytes_, size_, bytes, content, content_);
  // Comes last, since content_ above is built from bytes_ without this piece.
  size_ = Last(bytes_, size_, bytes, n, bytes_);
}

size_t LineTail::Last(const char* before, size_t beforeSize, const char* bytes, size_t n,
                      char* to) {
  if (n >= kSize) {
    std::memcpy(to, bytes + n - kSize, kSize);
    return kSize;
  }
  // With 200 bytes held and 100 new, the last 155 held ones stay.
  const size_t kept = std::min(beforeSize, kSize - n);
  std::memmove(to, before + beforeSize - kept, kept);
  std::memcpy(to + kept, bytes, n);
  return kept + n;
}

}  // namespace lumatrak
