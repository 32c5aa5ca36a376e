/*
 * Pins down the text report's pieces, from single values up to whole lines. Byte counts and
 * durations are checked first, because the system lines and the totals block are built from the
 * same texts. The line tests then look at where those texts end, in the combined layout with one
 * time and in the separate layout with a time beside each count. Expected strings are written out
 * in full, since blanks matter as much as digits.
 */
#include "report/format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "store/node_address.h"
#include "store/real6.h"

namespace lumatrak {
namespace {

constexpr int64_t kMiB = int64_t{1} << 20;
constexpr int64_t kInt64Max = std::numeric_limits<int64_t>::max();

// Makes values with a fraction, which FromInteger cannot. The fractions used here are exact in
// binary, so they sit precisely where the text says.
Real6 Exact(const char* text) { return TextToReal6(text).value; }

// A width of zero or less gives no blanks, so a caller may pass the result of a subtraction that
// went below zero.
TEST(FormatTest, Blanks) {
  EXPECT_EQ(Blanks(0), "");
  EXPECT_EQ(Blanks(-3), "");
  EXPECT_EQ(Blanks(3), "   ");
  EXPECT_EQ(Blanks(255), std::string(255, ' '));
}

// Up to 51200 a count is shown in bytes, up to 1048576 in K, above that in M with two decimals.
// The whole value is compared before its fraction is dropped, so 51200.5 is already K. Decimals
// are cut: 1572863 / 1048576 is 1.4999..., shown as 1.49M. Bytes and K are padded to three digits,
// and -0.75 becomes a plain 0 without a sign.
TEST(FormatTest, FormatBytes) {
  const struct {
    Real6 bytes;
    const char* text;
  } cases[] = {
      {Real6(), "  0b"},
      {Real6::FromInteger(5), "  5b"},
      {Real6::FromInteger(99), " 99b"},
      {Real6::FromInteger(512), "512b"},
      {Real6::FromInteger(51200), "51200b"},  // both thresholds are strict
      {Real6::FromInteger(51201), " 50K"},
      {Real6::FromInteger(51 * 1024 - 1), " 50K"},  // cut, not rounded
      {Real6::FromInteger(60 * 1024), " 60K"},
      {Real6::FromInteger(kMiB), "1024K"},
      {Real6::FromInteger(kMiB + 1), "1.00M"},
      {Real6::FromInteger(kMiB * 3 / 2 - 1), "1.49M"},
      {Real6::FromInteger(kMiB * 3 / 2), "1.50M"},
      {Real6::FromInteger(10 * kMiB), "10.00M"},
      {Real6::FromInteger(kMiB * 21 / 20 + 1), "1.05M"},  // cents below 10 keep their 0
      {Real6::FromInteger((int64_t{1} << 40) - 1), "1048575.99M"},
      {Real6::FromInteger(int64_t{1} << 60), "1099511627776.00M"},
      // Fractions are dropped towards zero.
      {Exact("0.75"), "  0b"},
      {Exact("51200.5"), " 50K"},
      {Exact("1048576.5"), "1.00M"},
      // A negative count is no greater than either threshold: bytes, with its sign.
      {Real6::FromInteger(-5), " -5b"},
      {Exact("-0.75"), "  0b"},
      {Real6::FromInteger(-51201), "-51201b"},
      {Real6::FromInteger(-2 * kMiB), "-2097152b"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatBytes(c.bytes), c.text) << c.text;
  }
}

TEST(FormatTest, FormatDuration) {
  const struct {
    // Wider than 64 bits because the sum of two 64-bit times, as in 2 * kInt64Max, must fit. The
    // magnitude of the smallest int64_t does not fit in 64 bits either.
    __int128 seconds;
    const char* text;
  } cases[] = {
      {0, "00:00"},
      {59, "00:59"},
      {60, "01:00"},
      {75, "01:15"},
      {3600 - 1, "59:59"},
      {3600, "01:00:00"},
      {3600 + 2 * 60 + 5, "01:02:05"},
      {9 * 3600, "09:00:00"},
      {9 * 3600 + 9 * 60 + 9, "09:09:09"},  // the last one-digit value of each field
      {10 * 3600, "10:00:00"},
      {100 * 3600, "100:00:00"},
      // Sums beyond 32 bits are shown whole, never wrapped.
      {2 * __int128{2147483647}, "1193046:28:14"},
      {kInt64Max, "2562047788015215:30:07"},
      {2 * __int128{kInt64Max}, "5124095576030431:00:14"},
      // A negative count: "-" and the text of its magnitude.
      {-1, "-00:01"},
      {-75, "-01:15"},
      {-3600, "-01:00:00"},
      {std::numeric_limits<int64_t>::min(), "-2562047788015215:30:08"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatDuration(c.seconds), c.text) << c.text;
  }
}

// Years count from 1900 and are printed without padding: 102 gives "2" and 100 gives "0", the same
// as year 0.
TEST(FormatTest, TitlePrintsTheEndYearModulo100) {
  EXPECT_EQ(FormatTitle({1, 5, 97}, {1, 31, 97}), "Lumatrak - Reporting on 1/5/97 to 1/31/97");
  EXPECT_EQ(FormatTitle({12, 20, 98}, {1, 10, 102}), "Lumatrak - Reporting on 12/20/98 to 1/10/2");
  EXPECT_EQ(FormatTitle({1, 10, 2}, {12, 20, 98}), "Lumatrak - Reporting on 1/10/2 to 12/20/98");
  EXPECT_EQ(FormatTitle({1, 1, 0}, {1, 1, 100}), "Lumatrak - Reporting on 1/1/0 to 1/1/0");
}

// Only the lengths are checked here, not the wording.
TEST(FormatTest, ColumnHeaders) {
  EXPECT_EQ(FormatColumnHeader(ReportLayout::kCombined).size(), 64u);
  EXPECT_EQ(FormatColumnHeader(ReportLayout::kSeparate).size(), 54u);
}

// Takes each count next to its own seconds, while SystemTotals holds both counts first and then
// both times. The address must be one that parses, since the result is dereferenced at once.
SystemTotals System(const char* address, Real6 sent, int64_t sendSeconds, Real6 received,
                    int64_t receiveSeconds) {
  return {*ParseNodeAddress(address), sent, received, sendSeconds, receiveSeconds};
}

TEST(FormatTest, SystemLineValuesEndInTheirColumns) {
  const SystemTotals s =
      System("2:502/123", Real6::FromInteger(kMiB * 3 / 2), 75, Real6::FromInteger(2 * kMiB), 3725);
  const std::string combined = FormatSystemLine(s, ReportLayout::kCombined);
  // The combined layout shows one time, the sum of both: 75 + 3725 = 3800 seconds, or 01:03:20.
  EXPECT_EQ(combined, "2:502/123          1.50M             2.00M            01:03:20");
  EXPECT_EQ(combined.find("1.50M") + 5, 24u);
  EXPECT_EQ(combined.find("2.00M") + 5, 42u);
  EXPECT_EQ(combined.size(), 62u);
  const std::string separate = FormatSystemLine(s, ReportLayout::kSeparate);
  EXPECT_EQ(separate, "2:502/123          1.50M/01:15              2.00M/01:02:05");
  // The received count ends in column 49. The send time before it takes up part of the gap and
  // does not move it.
  EXPECT_EQ(separate.find("2.00M") + 5, 49u);
}

// A value that does not fit its column keeps one blank before it; one that
// fits exactly gets none.
TEST(FormatTest, SystemLineValuesThatDoNotFit) {
  const Real6 zero;
  const Real6 k51200 = Real6::FromInteger(51200);
  // 21 characters of address and 6 of count exceed the 24 of the first column, so one blank is put
  // in and the count ends at 28. The later values keep their widths of 18 and 20 and move right
  // with it, ending at 46 and 66 instead of 42 and 62.
  EXPECT_EQ(FormatSystemLine(System("255:65535/65535.65535", k51200, 0, zero, 0),
                             ReportLayout::kCombined),
            "255:65535/65535.65535 51200b" + Blanks(14) + "  0b" + Blanks(15) + "00:00");
  // 18 + 6 is exactly 24, so the count touches the address.
  EXPECT_EQ(
      FormatSystemLine(System("255:65535/65535.65", k51200, 0, zero, 0), ReportLayout::kCombined),
      "255:65535/65535.6551200b" + Blanks(14) + "  0b" + Blanks(15) + "00:00");
  // The count is 2^70 bytes, more than an int64_t holds: 2^70 / 2^20 = 1125899906842624 M. Its 20
  // characters are too many for a column of 18.
  EXPECT_EQ(FormatSystemLine(
                System("1:1/1", zero, 0, Real6::FromParts(false, 129 + 70, uint64_t{1} << 39), 0),
                ReportLayout::kCombined),
            "1:1/1" + Blanks(15) + "  0b 1125899906842624.00M" + Blanks(15) + "00:00");
  EXPECT_EQ(
      FormatSystemLine(System("1:1/1", zero, kInt64Max, zero, kInt64Max), ReportLayout::kCombined),
      "1:1/1" + Blanks(15) + "  0b" + Blanks(14) + "  0b 5124095576030431:00:14");
  // Here the received count still ends at 49 after an overflow: the text before it is 34 long, and
  // 11 blanks and 4 characters follow.
  EXPECT_EQ(FormatSystemLine(System("255:65535/65535.65535", k51200, 0, zero, 0),
                             ReportLayout::kSeparate),
            "255:65535/65535.65535 51200b/00:00" + Blanks(11) + "  0b/00:00");
  // The long send time runs to column 47, leaving too little room for "51200b" before 49, so the
  // single blank is used again.
  EXPECT_EQ(
      FormatSystemLine(System("1:1/1", zero, kInt64Max, k51200, -75), ReportLayout::kSeparate),
      "1:1/1" + Blanks(15) + "  0b/2562047788015215:30:07 51200b/-01:15");
}

// Without systems the block is still complete, starting with its empty line. The layouts differ
// only in the times: one Connect Time line, or a Send Time and a Receive Time line.
TEST(FormatTest, TotalsBlockOfNoSystems) {
  const Real6 zero;
  const std::vector<std::string> combined =
      FormatTotalsBlock(ReportLayout::kCombined, 0, 0, 0, zero, zero);
  const std::vector<std::string> expected_combined = {"",
                                                      "Totals:",
                                                      "  Systems Contacted - 0",
                                                      "  Connect Time      - 00:00",
                                                      "  Data Sent         -   0b",
                                                      "  Data Received     -   0b"};
  EXPECT_EQ(combined, expected_combined);
  const std::vector<std::string> separate =
      FormatTotalsBlock(ReportLayout::kSeparate, 0, 0, 0, zero, zero);
  const std::vector<std::string> expected_separate = {"",
                                                      "Totals:",
                                                      "  Systems Contacted - 0",
                                                      "  Send Time         - 00:00",
                                                      "  Receive Time      - 00:00",
                                                      "  Data Sent         -   0b",
                                                      "  Data Received     -   0b"};
  EXPECT_EQ(separate, expected_separate);
}

}  // namespace
}  // namespace lumatrak
