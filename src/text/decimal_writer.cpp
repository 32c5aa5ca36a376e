/*
 * Writes large values as an unpadded leading group followed by full groups of eight digits.
 */
#include "text/decimal_writer.h"

namespace lumatrak::decimal_writer {

char* WriteLarge(char* out, uint64_t value) {
  if (value < kTenTo8 * kTenTo8) {
    out = WriteUnsigned(out, value / kTenTo8);
  } else {
    // At most 1844 remains here, so WriteUnsigned does not recurse.
    out = WriteUnsigned(out, value / (kTenTo8 * kTenTo8));
    out = PutEight(out, EightDigits(static_cast<uint32_t>(value / kTenTo8 % kTenTo8)));
  }
  return PutEight(out, EightDigits(static_cast<uint32_t>(value % kTenTo8)));
}

}  // namespace lumatrak::decimal_writer
