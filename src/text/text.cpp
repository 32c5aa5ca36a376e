/*
 * Converts integers to and from text and upper-cases ASCII letters regardless of locale; TextToInt
 * scans with a single index, which each failure turns into the reported position.
 */
#include "text/text.h"

namespace lumatrak {

std::string IntToText(int64_t value) { return std::to_string(value); }

std::string UpperCase(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Text that ends too soon reports its length plus one: "$" alone gives 2.
TextToIntResult Failure(size_t index) { return {0, static_cast<int>(index + 1)}; }

}  // namespace

TextToIntResult TextToInt(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  if (i < text.size() && text[i] == '$') {
    ++i;
    if (i == text.size()) return Failure(i);
    uint64_t pattern = 0;
    for (; i < text.size(); ++i) {
      const int digit = HexDigit(text[i]);
      if (digit < 0) return Failure(i);
      pattern = pattern * 16 + static_cast<uint64_t>(digit);
      // Checked after each digit, so the 64-bit pattern cannot wrap however long the text; leading
      // zeros do no harm.
      if (pattern > 0xFFFFFFFFu) return Failure(i);
    }
    uint32_t bits = static_cast<uint32_t>(pattern);
    // Unsigned negation wraps modulo 2^32: "-$1" becomes 0xFFFFFFFF, returned as -1.
    if (negative) bits = 0u - bits;
    return {static_cast<int32_t>(bits), 0};
  }
  if (i == text.size()) return Failure(i);
  // The negative range reaches one further: "-2147483648" is read, but "2147483648" fails at
  // position 10.
  const int64_t limit = negative ? int64_t{2147483648} : int64_t{2147483647};
  int64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return Failure(i);
    magnitude = magnitude * 10 + (c - '0');
    if (magnitude > limit) return Failure(i);
  }
  return {static_cast<int32_t>(negative ? -magnitude : magnitude), 0};
}

}  // namespace lumatrak
