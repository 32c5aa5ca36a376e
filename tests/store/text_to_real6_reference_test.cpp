// The number reader of byte counts against the reference copy of it as it
// was: random texts of digits, signs, blanks, fractions and exponents, of
// every length, must read to the same value and fail at the same position.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "store/real6.h"
#include "support/reference/harvest.h"

namespace lumatrak {
namespace {

TEST(TextToReal6ReferenceTest, RandomNumbersReadAsTheReferenceReadsThem) {
  uint64_t state = 12345;
  auto next = [&state](uint64_t n) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    return (state >> 33) % n;
  };
  const char kAlphabet[] = "0123456789999000  +-.eE$x";
  for (int i = 0; i < 200000; ++i) {
    std::string text;
    const uint64_t shape = next(4);
    if (shape == 0) {
      // Anything of the alphabet.
      for (uint64_t n = next(24); n > 0; --n) text.push_back(kAlphabet[next(sizeof kAlphabet - 1)]);
    } else {
      // A number: blanks, a sign, digits, a fraction, an exponent.
      text.append(next(3) == 0 ? next(3) : 0, ' ');
      if (next(4) == 0) text.push_back(next(2) == 0 ? '-' : '+');
      for (uint64_t n = next(shape == 1 ? 14 : 45); n > 0; --n) {
        text.push_back(static_cast<char>('0' + next(10)));
      }
      if (next(6) == 0) {
        text.push_back('.');
        for (uint64_t n = next(6); n > 0; --n) text.push_back(static_cast<char>('0' + next(10)));
      }
      if (next(5) == 0) {
        text.push_back(next(2) == 0 ? 'e' : 'E');
        if (next(2) == 0) text.push_back(next(2) == 0 ? '-' : '+');
        text += std::to_string(next(next(3) == 0 ? 400 : 45));
      }
      if (next(30) == 0) text.push_back('x');
    }
    const TextToReal6Result current = TextToReal6(text);
    const TextToReal6Result reference = reference::TextToReal6(text);
    ASSERT_EQ(current.error, reference.error) << '"' << text << '"';
    ASSERT_EQ(current.value.bytes(), reference.value.bytes()) << '"' << text << '"';
  }
}

}  // namespace
}  // namespace lumatrak
