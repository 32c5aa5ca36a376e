/*
 * Does the arithmetic of 6-byte reals in integers only. Values are unpacked into sign, exponent
 * and 40-bit significand and worked on in 128 bits; FromInteger and AddReal6 then pass their
 * results to Normalize, the one place that rounds, and FromParts packs the bytes.
 */
#include "store/real6.h"

#include <bit>

#include "store/coding.h"

namespace lumatrak {
namespace {

using u128 = unsigned __int128;

constexpr uint64_t kHiddenBit = uint64_t{1} << 39;
constexpr uint64_t kSignificandLimit = uint64_t{1} << 40;
constexpr int kMaxExponent = 255;

int BitLength(u128 value) {
  const auto high = static_cast<uint64_t>(value >> 64);
  if (high != 0) return 128 - std::countl_zero(high);
  return 64 - std::countl_zero(static_cast<uint64_t>(value));
}

// Rounds magnitude * 2^(exponent - 168) to a Real6, halfway away from zero.
Real6 Normalize(bool negative, u128 magnitude, int exponent) {
  if (magnitude == 0) return Real6();
  const int length = BitLength(magnitude);
  if (length > Real6::kSignificandBits) {
    // Each bit dropped raises the exponent by one. For 2^40 + 1 the length is 41 and the shift 1;
    // the dropped bit is exactly half, so the result rounds up to 2^40 + 2.
    const int shift = length - Real6::kSignificandBits;
    const u128 dropped = magnitude & ((u128{1} << shift) - 1);
    magnitude >>= shift;
    exponent += shift;
    if (dropped >= (u128{1} << (shift - 1))) ++magnitude;
    // Rounding up a significand of all ones carries into a 41st bit. The value is then a power of
    // two, so halving it loses nothing.
    if (magnitude == kSignificandLimit) {
      magnitude >>= 1;
      ++exponent;
    }
  } else {
    // The integer 1 arrives with exponent 168, moves up 39 places and ends with exponent 129,
    // which stands for 2^0.
    magnitude <<= Real6::kSignificandBits - length;
    exponent -= Real6::kSignificandBits - length;
  }
  if (exponent > kMaxExponent) {
    // Beyond 2^127: far past any byte count; keep the largest value.
    return Real6::FromParts(negative, kMaxExponent, kSignificandLimit - 1);
  }
  // An exponent byte of 0 means zero, so anything too small for exponent 1 becomes zero.
  if (exponent < 1) return Real6();
  return Real6::FromParts(negative, exponent, static_cast<uint64_t>(magnitude));
}

}  // namespace

Real6 Real6::FromBytes(const uint8_t* bytes) {
  Real6 r;
  for (int i = 0; i < 6; ++i) r.bytes_[i] = bytes[i];
  return r;
}

void Real6::ToBytes(uint8_t* out) const {
  for (int i = 0; i < 6; ++i) out[i] = bytes_[i];
}

Real6 Real6::FromParts(bool negative, int exponent, uint64_t significand) {
  Real6 r;
  // The leading 1 is implied and not stored. The other 39 bits go 32 to bytes 1-4 and 7 to byte 5,
  // below the sign.
  const uint64_t fraction = significand - kHiddenBit;
  r.bytes_[0] = static_cast<uint8_t>(exponent);
  EncodeFixed32(&r.bytes_[1], static_cast<uint32_t>(fraction));
  r.bytes_[5] = static_cast<uint8_t>(((fraction >> 32) & 0x7F) | (negative ? 0x80 : 0));
  return r;
}

Real6 Real6::FromInteger(int64_t value) {
  const bool negative = value < 0;
  // Negated as unsigned 128-bit, so the lowest int64_t also has its magnitude, 2^63.
  const u128 magnitude = negative ? u128(0) - u128(static_cast<__int128>(value)) : u128(value);
  return Normalize(negative, magnitude, 168);
}

uint64_t Real6::Significand() const {
  // Without this, the implied leading 1 would give a zero a significand of 2^39.
  if (IsZero()) return 0;
  const uint64_t fraction =
      DecodeFixed32(&bytes_[1]) | (static_cast<uint64_t>(bytes_[5] & 0x7F) << 32);
  return kHiddenBit | fraction;
}

__int128 Real6::TruncatedScaled(uint32_t multiplier, int divisor_log2) const {
  if (IsZero() || multiplier == 0) return 0;
  u128 magnitude = u128(Significand()) * multiplier;
  // The product takes at most 72 bits, so nothing is lost before this shift. For the value 1 with
  // no scaling it is 129 - 168 = -39, which brings 2^39 back to 1.
  const int shift = Exponent() - 168 - divisor_log2;
  constexpr u128 kLimit = (u128{1} << 127) - 1;
  if (shift >= 0) {
    magnitude = (shift >= 128 || BitLength(magnitude) + shift > 127) ? kLimit : magnitude << shift;
  } else {
    // Shifting the magnitude and putting the sign on afterwards truncates towards zero: -1.5 gives
    // -1, where shifting a negative number would give -2.
    magnitude = -shift >= 128 ? 0 : magnitude >> -shift;
  }
  const auto signed_magnitude = static_cast<__int128>(magnitude);
  return IsNegative() ? -signed_magnitude : signed_magnitude;
}

Real6 AddReal6(const Real6& a, const Real6& b) {
  if (a.IsZero()) return b;
  if (b.IsZero()) return a;
  const Real6& big = a.Exponent() >= b.Exponent() ? a : b;
  const Real6& small = a.Exponent() >= b.Exponent() ? b : a;
  const int gap = big.Exponent() - small.Exponent();
  // Beyond this gap the smaller operand is under half a unit in the last
  // place of the result, even when the result drops below a power of two.
  if (gap > 41) return big;
  // Both parts are counted in units of the smaller operand's exponent. With a gap of at most 41
  // the larger stays below 2^81, so the sum is exact and is rounded only once, in Normalize.
  const __int128 big_part = static_cast<__int128>(u128(big.Significand()) << gap);
  const __int128 small_part = static_cast<__int128>(small.Significand());
  const __int128 sum =
      (big.IsNegative() ? -big_part : big_part) + (small.IsNegative() ? -small_part : small_part);
  if (sum == 0) return Real6();
  const bool negative = sum < 0;
  return Normalize(negative, negative ? u128(-sum) : u128(sum), small.Exponent());
}

int CompareReal6(const Real6& a, const Real6& b) {
  const int sign_a = a.IsZero() ? 0 : (a.IsNegative() ? -1 : 1);
  const int sign_b = b.IsZero() ? 0 : (b.IsNegative() ? -1 : 1);
  if (sign_a != sign_b) return sign_a < sign_b ? -1 : 1;
  if (sign_a == 0) return 0;
  int magnitude_order = 0;
  // Significands have their top bit set, so a larger exponent means a larger magnitude whatever
  // the fractions are.
  if (a.Exponent() != b.Exponent()) {
    magnitude_order = a.Exponent() < b.Exponent() ? -1 : 1;
  } else if (a.Significand() != b.Significand()) {
    magnitude_order = a.Significand() < b.Significand() ? -1 : 1;
  }
  // Of two negative values, the one with the larger magnitude is the lesser.
  return sign_a > 0 ? magnitude_order : -magnitude_order;
}

std::string Int128ToText(__int128 value) {
  const bool negative = value < 0;
  u128 magnitude = negative ? u128(0) - u128(value) : u128(value);
  std::string digits;
  // The body runs once even for zero, which gives "0" instead of an empty text.
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(magnitude % 10)));
    magnitude /= 10;
  } while (magnitude != 0);
  if (negative) digits.insert(digits.begin(), '-');
  return digits;
}

}  // namespace lumatrak
