#include <algorithm>
#include <bit>
#include <optional>
#include <vector>

#include "store/real6.h"
#include "support/reference/harvest.h"

namespace lumatrak::reference {
namespace {

// Just enough unsigned big-integer arithmetic to round a decimal text to
// the nearest Real6 exactly. Limbs are 32-bit, least significant first.
class BigUnsigned {
 public:
  explicit BigUnsigned(uint32_t value = 0) {
    if (value != 0) limbs_.push_back(value);
  }

  void MultiplyAdd(uint32_t factor, uint32_t addend) {
    uint64_t carry = addend;
    for (uint32_t& limb : limbs_) {
      const uint64_t product = uint64_t{limb} * factor + carry;
      limb = static_cast<uint32_t>(product);
      carry = product >> 32;
    }
    if (carry != 0) limbs_.push_back(static_cast<uint32_t>(carry));
  }

  void ShiftLeft(int bits) {
    if (limbs_.empty() || bits == 0) return;
    limbs_.insert(limbs_.begin(), static_cast<size_t>(bits / 32), 0u);
    const int rest = bits % 32;
    if (rest == 0) return;
    uint32_t carry = 0;
    for (uint32_t& limb : limbs_) {
      const uint32_t next = limb >> (32 - rest);
      limb = (limb << rest) | carry;
      carry = next;
    }
    if (carry != 0) limbs_.push_back(carry);
  }

  void ShiftRightOne() {
    for (size_t i = 0; i < limbs_.size(); ++i) {
      limbs_[i] >>= 1;
      if (i + 1 < limbs_.size()) limbs_[i] |= limbs_[i + 1] << 31;
    }
    while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
  }

  int BitLength() const {
    if (limbs_.empty()) return 0;
    int bits = static_cast<int>(limbs_.size() - 1) * 32;
    for (uint32_t top = limbs_.back(); top != 0; top >>= 1) ++bits;
    return bits;
  }

  bool IsZero() const { return limbs_.empty(); }

  friend int Compare(const BigUnsigned& a, const BigUnsigned& b) {
    if (a.limbs_.size() != b.limbs_.size()) return a.limbs_.size() < b.limbs_.size() ? -1 : 1;
    for (size_t i = a.limbs_.size(); i-- > 0;) {
      if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
    }
    return 0;
  }

  // this -= other; requires this >= other.
  void Subtract(const BigUnsigned& other) {
    int64_t borrow = 0;
    for (size_t i = 0; i < limbs_.size(); ++i) {
      int64_t difference = int64_t{limbs_[i]} - borrow;
      if (i < other.limbs_.size()) difference -= other.limbs_[i];
      borrow = difference < 0 ? 1 : 0;
      limbs_[i] = static_cast<uint32_t>(difference + (borrow << 32));
    }
    while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
  }

 private:
  std::vector<uint32_t> limbs_;
};

// floor(numerator / denominator) when the quotient is known to be below 2^64.
uint64_t SmallQuotient(BigUnsigned numerator, BigUnsigned denominator) {
  uint64_t quotient = 0;
  denominator.ShiftLeft(63);
  for (int bit = 63; bit >= 0; --bit) {
    if (Compare(denominator, numerator) <= 0) {
      numerator.Subtract(denominator);
      quotient |= uint64_t{1} << bit;
    }
    denominator.ShiftRightOne();
  }
  return quotient;
}

struct Scanned {
  bool negative = false;
  std::string digits;   // integer and fraction digits, leading zeros removed
  long exponent10 = 0;  // value = digits * 10^exponent10
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Returns 0 and fills *out, or the 1-based position where reading stopped.
int Scan(std::string_view text, Scanned* out) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) out->negative = text[i++] == '-';
  const size_t integer_start = i;
  while (i < text.size() && IsDigit(text[i])) out->digits += text[i++];
  if (i == integer_start) return static_cast<int>(i + 1);
  if (i < text.size() && text[i] == '.') {
    const size_t fraction_start = ++i;
    while (i < text.size() && IsDigit(text[i])) out->digits += text[i++];
    if (i == fraction_start) return static_cast<int>(i + 1);
    out->exponent10 -= static_cast<long>(i - fraction_start);
  }
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
    ++i;
    bool negative_exponent = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative_exponent = text[i++] == '-';
    const size_t exponent_start = i;
    long exponent = 0;
    while (i < text.size() && IsDigit(text[i])) {
      exponent = std::min(exponent * 10 + (text[i++] - '0'), 1000000L);  // far beyond any range
    }
    if (i == exponent_start) return static_cast<int>(i + 1);
    out->exponent10 += negative_exponent ? -exponent : exponent;
  }
  if (i != text.size()) return static_cast<int>(i + 1);
  const size_t first = out->digits.find_first_not_of('0');
  out->digits.erase(0, first == std::string::npos ? out->digits.size() : first);
  return 0;
}

BigUnsigned PowerOfTen(long exponent) {
  BigUnsigned power(1);
  for (long i = 0; i < exponent; ++i) power.MultiplyAdd(10, 0);
  return power;
}

// Byte counts are nearly always plain whole numbers of up to 12 digits,
// which a Real6 holds exactly: read those without the big numbers.
std::optional<Real6> ReadSmallWholeNumber(std::string_view text) {
  constexpr size_t kExactDigits = 12;
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size() || text.size() - i > kExactDigits) return std::nullopt;
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    if (!IsDigit(text[i])) return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return Real6::FromInteger(negative ? -value : value);
}

}  // namespace

TextToReal6Result TextToReal6(std::string_view text) {
  if (const std::optional<Real6> whole = ReadSmallWholeNumber(text)) return {*whole, 0};
  Scanned scanned;
  if (const int error = Scan(text, &scanned)) return {Real6(), error};
  if (scanned.digits.empty()) return {Real6(), 0};
  const long digit_count = static_cast<long>(scanned.digits.size());
  const int past_end = static_cast<int>(text.size() + 1);
  // 10^38 < 2^127 < 10^39; values under 10^-40 are far below the smallest Real6.
  if (digit_count - 1 + scanned.exponent10 >= 39) return {Real6(), past_end};
  if (digit_count + scanned.exponent10 <= -40) return {Real6(), 0};

  BigUnsigned numerator;
  for (const char c : scanned.digits) numerator.MultiplyAdd(10, static_cast<uint32_t>(c - '0'));
  BigUnsigned denominator(1);
  if (scanned.exponent10 > 0) {
    for (long i = 0; i < scanned.exponent10; ++i) numerator.MultiplyAdd(10, 0);
  } else {
    denominator = PowerOfTen(-scanned.exponent10);
  }
  // Scale so that the quotient has 42 to 44 bits: enough to round from.
  const int scale = 43 - (numerator.BitLength() - denominator.BitLength());
  if (scale > 0) numerator.ShiftLeft(scale);
  if (scale < 0) denominator.ShiftLeft(-scale);
  const uint64_t quotient = SmallQuotient(numerator, denominator);

  // The dropped remainder of the division is below one unit of the quotient,
  // and the quotient has two or more bits below the 40 kept, so the halfway
  // test on the quotient alone decides the rounding, ties away from zero.
  const int length = 64 - std::countl_zero(quotient);
  const int shift = length - Real6::kSignificandBits;
  uint64_t significand = quotient >> shift;
  if ((quotient & ((uint64_t{1} << shift) - 1)) >= (uint64_t{1} << (shift - 1))) ++significand;
  int exponent = 168 + shift - scale;
  if (significand == (uint64_t{1} << Real6::kSignificandBits)) {
    significand >>= 1;
    ++exponent;
  }
  if (exponent > 255) return {Real6(), past_end};
  if (exponent < 1) return {Real6(), 0};
  return {Real6::FromParts(scanned.negative, exponent, significand), 0};
}

}  // namespace lumatrak::reference
