#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

namespace lumatrak {

// Consumes `word` at the start of *text; the word's length is known when
// compiled, so the comparison is a load or two.
template <size_t N>
bool SkipWord(std::string_view* text, const char (&word)[N]) {
  constexpr size_t kLength = N - 1;
  if (text->size() < kLength || std::memcmp(text->data(), word, kLength) != 0) return false;
  text->remove_prefix(kLength);
  return true;
}

}  // namespace lumatrak
