// A byte sum must give the bytes of AddReal6 applied count by count, in
// order, from zero: whole counts below 2^40 summed as integers, and from the
// first count or partial sum that is not one, AddReal6 step by step.
#include "harvest/byte_sum.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace lumatrak {
namespace {

TEST(ByteSumTest, EqualsAddReal6CountByCount) {
  constexpr int64_t k40 = int64_t{1} << 40;
  const int64_t wholes[] = {0,
                            1,
                            3,
                            -1,
                            500,
                            k40 / 2,
                            k40 / 2 - 1,
                            k40 - 1,
                            -(k40 - 1),
                            k40,
                            k40 + 1,
                            -k40 - 3,
                            int64_t{1} << 53,
                            (int64_t{1} << 53) + 1,
                            INT64_MAX,
                            INT64_MIN + 1};
  const Real6 reals[] = {TextToReal6("15e-1").value, TextToReal6("1e38").value,
                         TextToReal6("-1e38").value, TextToReal6("1e-1").value,
                         TextToReal6("5e3").value,   TextToReal6("1099511627775").value,
                         TextToReal6("-0").value};
  uint64_t state = 5;
  auto next = [&state](uint64_t n) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    return (state >> 33) % n;
  };
  for (int run = 0; run < 20000; ++run) {
    ByteSum sum;
    Real6 expected;
    for (uint64_t n = next(12); n > 0; --n) {
      if (next(4) == 0) {
        const Real6& count = reals[next(std::size(reals))];
        sum.Add(count);
        expected = AddReal6(expected, count);
      } else {
        // Mostly small counts, so runs stay exact for a while.
        const int64_t count =
            next(3) == 0 ? wholes[next(std::size(wholes))] : static_cast<int64_t>(next(1000)) - 100;
        sum.Add(count);
        expected = AddReal6(expected, Real6::FromInteger(count));
      }
      ASSERT_EQ(sum.value().bytes(), expected.bytes()) << "run " << run;
    }
  }
}

}  // namespace
}  // namespace lumatrak
