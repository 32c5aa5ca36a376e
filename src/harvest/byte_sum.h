#pragma once

#include <bit>
#include <cstdint>

#include "store/real6.h"

namespace lumatrak {

// A byte total summed as AddReal6 sums it line by line, in log order, but
// in a 64-bit integer while that gives the same bytes: while every count
// and every partial sum is a whole number below 2^40 in magnitude, which a
// Real6 holds exactly, so each AddReal6 would have been exact. From the
// first count or sum that is not, the total goes on in AddReal6, step by
// step from the exact sum so far.
class ByteSum {
 public:
  static constexpr int64_t kExactLimit = int64_t{1} << 40;

  // Adds a whole count of any size.
  void Add(int64_t count) {
    if (!inexact_ && count > -kExactLimit && count < kExactLimit) {
      const int64_t sum = exact_ + count;
      if (sum > -kExactLimit && sum < kExactLimit) {
        exact_ = sum;
        return;
      }
    }
    AddReal(Real6::FromInteger(count));
  }

  // Adds a count as TextToReal6 read it: maybe a fraction, maybe rounded.
  void Add(const Real6& count);

  Real6 value() const {
    if (inexact_) return real_;
    // Real6::FromInteger of a number below 2^40, which needs no rounding.
    if (exact_ == 0) return Real6();
    const bool negative = exact_ < 0;
    const uint64_t magnitude =
        negative ? uint64_t{0} - static_cast<uint64_t>(exact_) : static_cast<uint64_t>(exact_);
    const int length = 64 - std::countl_zero(magnitude);
    return Real6::FromParts(negative, 128 + length,
                            magnitude << (Real6::kSignificandBits - length));
  }

 private:
  void AddReal(const Real6& count) {
    if (!inexact_) {
      inexact_ = true;
      real_ = Real6::FromInteger(exact_);
    }
    real_ = AddReal6(real_, count);
  }

  int64_t exact_ = 0;
  bool inexact_ = false;
  Real6 real_;
};

}  // namespace lumatrak
