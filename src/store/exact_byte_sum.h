#pragma once

#include <bit>
#include <cstdint>

#include "store/real6.h"

namespace lumatrak {

// A running Real6 sum that equals AddReal6 applied value by value in the same
// order, summed in a wide integer while every value and every partial sum is
// a whole number of magnitude below 2^40: the Real6 holds those exactly, so
// AddReal6 rounds none of them. From the first value or sum that is not such
// a number on, it adds with AddReal6.
//
// Its state is two parts, so that a table of many sums can keep the whole
// numbers, which almost every addition touches, apart from the Real6 parts:
// `whole`, the sum while it is a whole number, else kNotWhole; and `real`,
// the sum once it is not.
namespace exact_sum {

inline constexpr int64_t kNotWhole = INT64_MIN;
inline constexpr int64_t kLimit = int64_t{1} << 40;

// The value of a stored Real6, given as its 48 bits read as a little-endian
// number, when it is a whole number of magnitude below 2^40; false
// otherwise (a fraction, or too large).
inline bool SmallWholeNumberOfBits(uint64_t bits, int64_t* value) {
  const auto exponent = static_cast<unsigned>(bits & 0xFF);
  // value = significand * 2^(exponent - 168), the significand 40 bits wide
  // with its leading 1 (bit 39, where the sign is stored); the shift wraps
  // to a large number for an exponent above 168.
  const unsigned shift = 168u - exponent;
  const uint64_t significand = (bits >> 8) | (uint64_t{1} << 39);
  // Whole when no set bit lies below the binary point; the trailing zeros
  // are at most 39, so a shift that passes is below 40.
  if (shift <= static_cast<unsigned>(std::countr_zero(significand))) {
    const auto magnitude = static_cast<int64_t>(significand >> shift);
    *value = (bits >> 47) != 0 ? -magnitude : magnitude;
    return true;
  }
  *value = 0;
  return exponent == 0;
}

// The same from the 6 stored bytes.
inline bool SmallWholeNumber(const uint8_t* bytes, int64_t* value) {
  const uint64_t bits = uint64_t{bytes[0]} | (uint64_t{bytes[1]} << 8) |
                        (uint64_t{bytes[2]} << 16) | (uint64_t{bytes[3]} << 24) |
                        (uint64_t{bytes[4]} << 32) | (uint64_t{bytes[5]} << 40);
  return SmallWholeNumberOfBits(bits, value);
}

// Adds a small whole number (from SmallWholeNumber) while the sum is whole
// and stays below 2^40; false, changing nothing, otherwise.
inline bool TryAddWhole(int64_t& whole, int64_t value) {
  // In unsigned arithmetic, so that kNotWhole plus a small value wraps
  // instead of overflowing: it lands far outside the limits either way.
  const auto sum =
      static_cast<int64_t>(static_cast<uint64_t>(whole) + static_cast<uint64_t>(value));
  if (sum <= -kLimit || sum >= kLimit) return false;
  whole = sum;
  return true;
}

// Adds the Real6 stored in these 6 bytes, whatever it is.
void Add(int64_t& whole, Real6& real, const uint8_t* bytes);

inline Real6 Value(int64_t whole, const Real6& real) {
  return whole == kNotWhole ? real : Real6::FromInteger(whole);
}

}  // namespace exact_sum

// One such sum with both its parts.
class ExactByteSum {
 public:
  static bool SmallWholeNumber(const uint8_t* bytes, int64_t* value) {
    return exact_sum::SmallWholeNumber(bytes, value);
  }

  // Adds the Real6 stored in these 6 bytes.
  void Add(const uint8_t* bytes) {
    int64_t value;
    const bool whole = SmallWholeNumber(bytes, &value);
    Add(bytes, whole, value);
  }

  // Adds the Real6 stored in these 6 bytes, already read by SmallWholeNumber:
  // one reading serves several sums.
  void Add(const uint8_t* bytes, bool whole, int64_t value) {
    if (whole && exact_sum::TryAddWhole(whole_, value)) return;
    exact_sum::Add(whole_, real_, bytes);
  }

  void Add(const Real6& value) { Add(value.bytes().data()); }

  Real6 Value() const { return exact_sum::Value(whole_, real_); }

  // Whether the sum is still the whole number whole().
  bool exact() const { return whole_ != exact_sum::kNotWhole; }
  int64_t whole() const { return whole_; }

 private:
  int64_t whole_ = 0;
  Real6 real_;
};

}  // namespace lumatrak
