#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace lumatrak {

namespace decimal_writer {

inline constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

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

inline uint64_t DigitPair(uint32_t value) {
  uint16_t pair;
  std::memcpy(&pair, kDigitPairs + value * 2, 2);
  return pair;
}

// The eight digits of a value below 10^8, leading zeros and all, as the
// bytes of a number in memory order (the first digit the lowest byte): made
// in a register, since a copy out of a buffer just written two bytes at a
// time waits for those writes.
inline uint64_t EightDigits(uint32_t value) {
  const uint32_t high = value / 10000;
  const uint32_t low = value % 10000;
  return DigitPair(high / 100) | DigitPair(high % 100) << 16 | DigitPair(low / 100) << 32 |
         DigitPair(low % 100) << 48;
}

inline char* PutEight(char* out, uint64_t digits) {
  static_assert(std::endian::native == std::endian::little);
  std::memcpy(out, &digits, 8);
  return out + 8;
}

// Values of 10^8 and more, rare in most outputs, out of line.
char* WriteLarge(char* out, uint64_t value);

inline char* WriteUnsigned(char* out, uint64_t value) {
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
// one comparison, the digits two at a time from a table, with no branch
// that depends on the length below 10^8.
inline char* WriteDecimal(char* out, int64_t value) {
  if (value < 0) {
    *out++ = '-';
    return decimal_writer::WriteUnsigned(out, 0 - static_cast<uint64_t>(value));
  }
  return decimal_writer::WriteUnsigned(out, static_cast<uint64_t>(value));
}

}  // namespace lumatrak
