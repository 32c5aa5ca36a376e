#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace lumatrak {

namespace decimal_writer {

inline constexpr uint64_t kPowersOfTen[20] = {1,
                                              10,
                                              100,
                                              1000,
                                              10000,
                                              100000,
                                              1000000,
                                              10000000,
                                              100000000,
                                              1000000000,
                                              10000000000,
                                              100000000000,
                                              1000000000000,
                                              10000000000000,
                                              100000000000000,
                                              1000000000000000,
                                              10000000000000000,
                                              100000000000000000,
                                              1000000000000000000,
                                              10000000000000000000u};

// How many digits the value has: 1 for 0.
inline int DigitCount(uint64_t value) {
  // 1233 / 4096 is just above log10(2): the guess is the count or one less.
  const int bits = 64 - __builtin_clzll(value | 1);
  const int guess = (bits * 1233) >> 12;
  return guess + (value >= kPowersOfTen[guess]) + (value == 0);
}

inline constexpr uint64_t kTenTo8 = 100000000;

// The eight digits of a value below 10^8, leading zeros and all, as the
// bytes of a number in memory order (the first digit the lowest byte): made
// in a register, several digits per operation (two halves of four digits in
// 32-bit lanes, then pairs in 16-bit lanes, then single digits in bytes),
// each division a multiplication and a shift that is exact for every value
// its lane can hold.
inline uint64_t EightDigits(uint32_t value) {
  // The first four digits in the low lane, so that they land in the lowest bytes.
  const uint64_t fours = value / 10000 | uint64_t{value % 10000} << 32;
  // x / 100 == x * 10486 >> 20 for x below 10^4.
  const uint64_t hundreds = (fours * 10486) >> 20 & 0x0000007F0000007Fu;
  const uint64_t pairs = hundreds | (fours - hundreds * 100) << 16;
  // y / 10 == y * 103 >> 10 for y below 100.
  const uint64_t tens = (pairs * 103) >> 10 & 0x000F000F000F000Fu;
  const uint64_t digits = tens | (pairs - tens * 10) << 8;
  return digits + 0x3030303030303030u;
}

inline char* PutEight(char* out, uint64_t digits) {
  static_assert(std::endian::native == std::endian::little);
  std::memcpy(out, &digits, 8);
  return out + 8;
}

// Values of 10^8 and more, rare in most outputs, out of line.
char* WriteLarge(char* out, uint64_t value);

[[gnu::always_inline]] inline char* WriteUnsigned(char* out, uint64_t value) {
  if (value >= kTenTo8) return WriteLarge(out, value);
  // All eight digits, the leading zeros shifted out: no loop whose length
  // changes from number to number, which the processor would mispredict.
  const int count = DigitCount(value);
  PutEight(out, EightDigits(static_cast<uint32_t>(value)) >> (8 * (8 - count)));
  return out + count;
}

}  // namespace decimal_writer

// Writes a number's decimal digits, with a leading "-" when negative, at
// `out` and returns the end of them; it may write up to 24 characters, the
// ones past the end to be written over. For outputs that write tens of
// millions of numbers: the length comes from the number's bit length and
// one comparison, the digits eight at a time in a register, with no branch
// that depends on the length below 10^8.
[[gnu::always_inline]] inline char* WriteDecimal(char* out, int64_t value) {
  if (value < 0) {
    *out++ = '-';
    return decimal_writer::WriteUnsigned(out, 0 - static_cast<uint64_t>(value));
  }
  return decimal_writer::WriteUnsigned(out, static_cast<uint64_t>(value));
}

}  // namespace lumatrak
