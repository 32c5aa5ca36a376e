#include "report/exact_decimal.h"

#include <cstdint>
#include <vector>

namespace lumatrak {
namespace {

using u128 = unsigned __int128;

constexpr int kUnbiased = 168;              // value = significand * 2^(exponent - 168)
constexpr uint32_t kLimbBase = 1000000000;  // nine decimal digits a limb

std::string U128ToText(u128 value) {
  char digits[40];
  char* start = digits + sizeof digits;
  do {
    *--start = static_cast<char>('0' + static_cast<int>(value % 10));
    value /= 10;
  } while (value != 0);
  return std::string(start, digits + sizeof digits);
}

// The decimal digits of significand * 5^power, from base-10^9 limbs.
std::string TimesPowerOfFive(uint64_t significand, int power) {
  std::vector<uint32_t> limbs;  // least significant first
  while (significand != 0) {
    limbs.push_back(static_cast<uint32_t>(significand % kLimbBase));
    significand /= kLimbBase;
  }
  for (; power > 0; --power) {
    uint64_t carry = 0;
    for (uint32_t& limb : limbs) {
      const uint64_t product = uint64_t{limb} * 5 + carry;
      limb = static_cast<uint32_t>(product % kLimbBase);
      carry = product / kLimbBase;
    }
    if (carry != 0) limbs.push_back(static_cast<uint32_t>(carry));
  }
  std::string digits = std::to_string(limbs.back());
  for (size_t i = limbs.size() - 1; i-- > 0;) {
    const std::string limb = std::to_string(limbs[i]);
    digits.append(9 - limb.size(), '0');
    digits.append(limb);
  }
  return digits;
}

}  // namespace

std::string ExactDecimalText(const Real6& value) {
  if (value.IsZero()) return "0";
  std::string text = value.IsNegative() ? "-" : "";
  uint64_t significand = value.Significand();
  int shift = value.Exponent() - kUnbiased;
  if (shift >= 0) {
    // At most 2^40 * 2^87: within 128 bits.
    text.append(U128ToText(u128(significand) << shift));
    return text;
  }
  // significand / 2^k with the fraction's trailing zero bits dropped, which
  // is significand * 5^k / 10^k: exactly k decimals, the last one not 0.
  int k = -shift;
  while (k > 0 && (significand & 1) == 0) {
    significand >>= 1;
    --k;
  }
  if (k == 0) {
    text.append(std::to_string(significand));
    return text;
  }
  const std::string digits = TimesPowerOfFive(significand, k);
  const size_t decimals = static_cast<size_t>(k);
  if (digits.size() > decimals) {
    text.append(digits, 0, digits.size() - decimals);
    text.push_back('.');
    text.append(digits, digits.size() - decimals, decimals);
  } else {
    text.append("0.");
    text.append(decimals - digits.size(), '0');
    text.append(digits);
  }
  return text;
}

}  // namespace lumatrak
