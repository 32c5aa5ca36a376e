#include "store/exact_byte_sum.h"

namespace lumatrak::exact_sum {

void Add(int64_t& whole, Real6& real, const uint8_t* bytes) {
  if (whole != kNotWhole) {
    int64_t value;
    if (SmallWholeNumber(bytes, &value) && TryAddWhole(whole, value)) return;
    // The partial sum so far is exact in a Real6: AddReal6 goes on from it.
    real = Real6::FromInteger(whole);
    whole = kNotWhole;
  }
  real = AddReal6(real, Real6::FromBytes(bytes));
}

}  // namespace lumatrak::exact_sum
