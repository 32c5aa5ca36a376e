#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace lumatrak {

// The 6-byte real of the byte totals, held as its stored bytes:
// byte 0 the exponent biased by 129 (0: the value is zero), bytes 1-5 a
// 39-bit fraction, least significant first, with the sign in the top bit of
// byte 5. Value = (-1)^sign * 2^(e-129) * (1 + f/2^39).
class Real6 {
 public:
  static constexpr int kSignificandBits = 40;

  Real6() = default;  // zero

  static Real6 FromBytes(const uint8_t* bytes);
  void ToBytes(uint8_t* out) const;
  const std::array<uint8_t, 6>& bytes() const { return bytes_; }

  // Exact below 2^40; larger magnitudes are rounded to nearest, ties away from zero.
  static Real6 FromInteger(int64_t value);

  // The value from its parts: (-1)^negative * significand * 2^(exponent - 168),
  // with significand in [2^39, 2^40) and exponent 1 to 255.
  static Real6 FromParts(bool negative, int exponent, uint64_t significand);

  bool IsZero() const { return bytes_[0] == 0; }
  bool IsNegative() const { return !IsZero() && (bytes_[5] & 0x80) != 0; }
  int Exponent() const { return bytes_[0]; }
  // The 40-bit significand with its leading 1; 0 for zero.
  uint64_t Significand() const;

  // The value truncated towards zero, saturated to the range of the result.
  __int128 Truncated() const { return TruncatedScaled(1, 0); }
  // Truncates value * multiplier / 2^divisor_log2 towards zero, exactly.
  __int128 TruncatedScaled(uint32_t multiplier, int divisor_log2) const;

 private:
  std::array<uint8_t, 6> bytes_{};
};

// The exact sum rounded to the nearest Real6, halfway cases away from zero.
Real6 AddReal6(const Real6& a, const Real6& b);

// -1, 0 or 1 as a is less than, equal to or greater than b, by value.
int CompareReal6(const Real6& a, const Real6& b);

struct TextToReal6Result {
  Real6 value;  // zero on failure
  int error;    // 0 on success, else the 1-based position where reading stopped
  bool ok() const { return error == 0; }
};

// Reads the whole text as a number: leading blanks, an optional sign, digits,
// optionally "." and digits, optionally "E" or "e" and a signed integer.
// Exact for whole numbers below 2^40, otherwise rounded to nearest with ties
// away from zero; a magnitude of 2^127 or more fails.
TextToReal6Result TextToReal6(std::string_view text);

// Decimal text of a 128-bit integer.
std::string Int128ToText(__int128 value);

}  // namespace lumatrak
