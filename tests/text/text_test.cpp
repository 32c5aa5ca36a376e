/*
 * Checks conversion between text and 32-bit integers, and upper-casing limited to ASCII. TextToInt
 * must use up the whole text: leading spaces, a sign and a $ for hexadecimal may come first, but
 * nothing may follow the digits. The table expects value 0 with each failure.
 */
#include "text/text.h"

#include <gtest/gtest.h>

namespace lumatrak {
namespace {

struct IntCase {
  const char* text;
  bool ok;
  int32_t value;
};

TEST(TextToIntTest, WholeTextRule) {
  // Hexadecimal may fill all 32 bits, so $FFFFFFFF is -1, while decimal 2147483648 is already out
  // of range.
  const IntCase cases[] = {
      {"0", true, 0},
      {"123", true, 123},
      {"  42", true, 42},
      {"+7", true, 7},
      {"-7", true, -7},
      {"007", true, 7},
      {"2147483647", true, 2147483647},
      {"-2147483648", true, INT32_MIN},
      {"$ff", true, 255},
      {"$FFFFFFFF", true, -1},
      {"-$10", true, -16},
      {"$7fffffff", true, INT32_MAX},
      {"", false, 0},
      {"   ", false, 0},
      {"-", false, 0},
      {"$", false, 0},
      {"- 5", false, 0},
      {"5 ", false, 0},
      {"5a", false, 0},
      {"\t5", false, 0},
      {"2147483648", false, 0},
      {"-2147483649", false, 0},
      {"$100000000", false, 0},
      {"$g", false, 0},
      {"99999999999999999999", false, 0},
  };
  for (const IntCase& c : cases) {
    const TextToIntResult result = TextToInt(c.text);
    EXPECT_EQ(result.ok(), c.ok) << '"' << c.text << '"';
    EXPECT_EQ(result.value, c.value) << '"' << c.text << '"';
  }
}

TEST(TextToIntTest, ErrorPositionIsOneBased) {
  // Text that ends too early is reported one past its last character: two spaces give 3.
  EXPECT_EQ(TextToInt("12a").error, 3);
  EXPECT_EQ(TextToInt("").error, 1);
  EXPECT_EQ(TextToInt("  ").error, 3);
}

TEST(IntToTextTest, ShortestDecimal) {
  EXPECT_EQ(IntToText(0), "0");
  EXPECT_EQ(IntToText(5), "5");
  EXPECT_EQ(IntToText(1995), "1995");
  EXPECT_EQ(IntToText(-12), "-12");
}

TEST(UpperCaseTest, OnlyAsciiLetters) {
  EXPECT_EQ(UpperCase("d:\\mail\\mq.log"), "D:\\MAIL\\MQ.LOG");
  EXPECT_EQ(UpperCase("\xE4z1 "), "\xE4Z1 ");
}

}  // namespace
}  // namespace lumatrak
