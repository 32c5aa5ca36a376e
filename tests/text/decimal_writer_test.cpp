#include "text/decimal_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace lumatrak {
namespace {

std::string Written(int64_t value) {
  char text[32];
  return std::string(text, WriteDecimal(text, value));
}

// Every length of number, at both ends of each length, where a wrong digit
// count or a lost leading pair would show.
TEST(DecimalWriterTest, EveryLengthAtBothEndsAsToString) {
  std::vector<int64_t> values = {0, INT64_MAX, INT64_MIN, INT64_MIN + 1};
  int64_t power = 1;
  for (int digits = 1; digits <= 18; ++digits) {
    power *= 10;
    for (const int64_t v : {power / 10, power - 1, power, power + 1, power / 10 + 1}) {
      values.push_back(v);
      values.push_back(-v);
    }
  }
  for (const int64_t v : values) EXPECT_EQ(Written(v), std::to_string(v)) << v;
}

// The digits are made several at a time in lanes of a register, where one
// lane's carry or a division off by one would spoil some digit patterns
// only: every value up to five digits, and random values of every length.
TEST(DecimalWriterTest, ManyValuesAsToString) {
  for (int64_t v = 0; v < 100000; ++v) ASSERT_EQ(Written(v), std::to_string(v)) << v;
  std::mt19937_64 random(5);
  for (int i = 0; i < 200000; ++i) {
    const int64_t v = static_cast<int64_t>(random() >> (random() % 64));
    ASSERT_EQ(Written(v), std::to_string(v)) << v;
    ASSERT_EQ(Written(-v), std::to_string(-v)) << -v;
  }
}

}  // namespace
}  // namespace lumatrak
