// The digit readers of the usual lines: every count of digits with other
// bytes before them, and the masks of a window of 16 bytes.
#include "harvest/digit_scan.h"

#include <gtest/gtest.h>

#include <string>

namespace lumatrak {
namespace {

TEST(DigitScanTest, DigitsBeforeReadsEachCountWhateverPrecedesThem) {
  const std::string text = "x9-: 12345678";
  const char* const end = text.data() + text.size();
  const uint32_t expected[] = {8, 78, 678, 5678, 45678, 345678, 2345678, 12345678};
  for (size_t count = 1; count <= 8; ++count) {
    EXPECT_EQ(DigitsBefore(end, count), expected[count - 1]) << count;
  }
  const std::string zeros = "ab:00000090";
  EXPECT_EQ(DigitsBefore(zeros.data() + zeros.size(), 8), 90u);
  EXPECT_EQ(DigitsBefore(zeros.data() + zeros.size() - 1, 1), 9u);
}

TEST(DigitScanTest, LeadingDigitsStopAtTheFirstOtherByte) {
  const struct {
    const char* bytes;  // eight
    int digits;
  } cases[] = {
      {"12345678", 8},
      {"1234567,", 7},
      {"2163502,", 7},
      {"0/2 (0/0", 1},
      {", 65560.", 0},
      {"9:;/@0 x", 1},  // the bytes either side of the digits
      {"00\xB0\xB9\x80\xFF\x10\x3A", 2},
  };
  for (const auto& c : cases) EXPECT_EQ(LeadingDigits8(c.bytes), c.digits) << c.bytes;
}

TEST(DigitScanTest, MasksMarkTheirBytes) {
  const std::string text = "1:2/3.4 /09:x0\xB0\x2F";
  EXPECT_EQ(DigitMask16(text.data()), 0b0010011001010101u);
  EXPECT_EQ(ByteMask16(text.data(), ':'), 0b0000100000000010u);
  EXPECT_EQ(ByteMask16(text.data(), '/'), 0b1000000100001000u);
}

}  // namespace
}  // namespace lumatrak
