/*
 * Checks that a Real6 is written as a decimal with every digit it holds and none beyond them, from
 * zero to both ends of its range.
 */
#include "report/exact_decimal.h"

#include <gtest/gtest.h>

#include <string>

namespace lumatrak {
namespace {

// The top bit of the 40-bit mantissa. Alone it stands for a power of two, 2^(exponent - 129):
// exponent 128 gives 0.5 and 127 gives 0.25.
constexpr uint64_t kHidden = uint64_t{1} << 39;

TEST(ExactDecimalTest, EveryValueExactlyInItsShortestDecimal) {
  struct Case {
    Real6 value;
    const char* text;
  };
  const Case cases[] = {
      {Real6(), "0"},
      {Real6::FromInteger(1), "1"},
      {Real6::FromInteger(-61440), "-61440"},
      {Real6::FromInteger((int64_t{1} << 40) - 1), "1099511627775"},
      {Real6::FromParts(false, 128, kHidden), "0.5"},
      {Real6::FromParts(true, 127, kHidden), "-0.25"},
      // 1234.125 = 9873 / 8
      {Real6::FromParts(false, 139, uint64_t{9873} << 26), "1234.125"},
      // Above 2^53, every digit of the stored value: 2^53 + 2^14.
      {Real6::FromParts(false, 182, kHidden | 1), "9007199254757376"},
      // The largest value: (2^40 - 1) * 2^87.
      {Real6::FromParts(false, 255, (uint64_t{1} << 40) - 1),
       "170141183460314489226776631181521715200"},
  };
  for (const Case& c : cases) EXPECT_EQ(ExactDecimalText(c.value), c.text);
}

// Each halving adds one decimal, as in 0.5, 0.25, 0.125, so 2^-128 needs 128 of them: 38 zeros and
// then the 90 digits of 5^128.
TEST(ExactDecimalTest, SmallestMagnitudeHasAllItsDecimals) {
  // 2^-128: 128 decimals, nothing rounded away.
  EXPECT_EQ(ExactDecimalText(Real6::FromParts(false, 1, kHidden)),
            "0." + std::string(38, '0') +
                "293873587705571876992184134305561419454666389"
                "193021880377187926569604314863681793212890625");
}

}  // namespace
}  // namespace lumatrak
