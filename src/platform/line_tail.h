#pragma once

#include <cstddef>
#include <string_view>

namespace lumatrak {

// The last bytes of a line too long to keep whole, taken in piece by piece
// as the line is read, in memory of a fixed size however long the line: its
// last kSize bytes, and its last kSize bytes before its trailing Ctrl-Z run
// (what is given out of it should that run end the text).
class LineTail {
 public:
  static constexpr size_t kSize = 255;

  void Clear() {
    size_ = 0;
    contentSize_ = 0;
  }
  // Takes in the next n bytes of the line.
  void Append(const char* bytes, size_t n);

  std::string_view bytes() const { return {bytes_, size_}; }
  // Empty when every byte taken in is a Ctrl-Z.
  std::string_view content() const { return {content_, contentSize_}; }

 private:
  // Writes to `to` the last kSize bytes of `before` followed by `bytes`;
  // returns how many. `to` may be `before`.
  static size_t Last(const char* before, size_t beforeSize, const char* bytes, size_t n, char* to);

  char bytes_[kSize];
  size_t size_ = 0;
  char content_[kSize];
  size_t contentSize_ = 0;
};

}  // namespace lumatrak
