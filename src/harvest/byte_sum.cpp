#include "harvest/byte_sum.h"

namespace lumatrak {

void ByteSum::Add(const Real6& count) {
  // A count that is a whole number below 2^40 has the Real6 form of that
  // integer, so the integer stands for it exactly.
  const __int128 whole = count.Truncated();
  if (!inexact_ && whole > -kExactLimit && whole < kExactLimit) {
    const auto integer = static_cast<int64_t>(whole);
    if (Real6::FromInteger(integer).bytes() == count.bytes()) {
      Add(integer);
      return;
    }
  }
  AddReal(count);
}

}  // namespace lumatrak
