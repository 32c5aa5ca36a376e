/*
 * Checks how byte counts and durations become short text. Each count goes to FormatScaledBytes as
 * an integer and, where it is small enough, also as a Real6, and both must read alike.
 * FormatDaysDuration changes its form at 86400 seconds, from hours, minutes and seconds to days,
 * hours and minutes.
 */
#include "report/scaled_units.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "store/real6.h"

namespace lumatrak {
namespace {

constexpr uint64_t kK = 1024;
constexpr uint64_t kM = kK * kK;
constexpr uint64_t kG = kM * kK;
constexpr uint64_t kT = kG * kK;

TEST(ScaledUnitsTest, BytesTakeTheUnitThatKeepsThemBelow1024) {
  const struct {
    uint64_t bytes;
    const char* text;
  } cases[] = {
      {0, "0 b"},
      {1, "1 b"},
      {1023, "1023 b"},
      {1024, "1.00 K"},
      {1536, "1.50 K"},
      {kM - 1, "1023.99 K"},  // truncated, as the text report's M
      {kM, "1.00 M"},
      {kM + kM / 200, "1.00 M"},  // 1.005 M: hundredths are cut, not rounded
      {953 * kG + 95 * kG / 1000, "953.09 G"},
      {kT + kT / 4, "1.25 T"},
      {2048 * kT, "2048.00 T"},  // no unit beyond T
      {std::numeric_limits<uint64_t>::max(), "16777215.99 T"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatScaledBytes(c.bytes), c.text) << c.bytes;
    // The largest uint64_t would turn into -1 in the cast to int64_t, so counts from 2^40 up are
    // tried as integers only.
    if (c.bytes < (uint64_t{1} << 40)) {
      // The stored totals read the same as the counts they hold.
      EXPECT_EQ(FormatScaledBytes(Real6::FromInteger(static_cast<int64_t>(c.bytes))), c.text)
          << c.bytes;
    }
  }
}

TEST(ScaledUnitsTest, NoNonzeroTotalReadsZeroAndNegativesStayInBytes) {
  // Fractions of a byte are cut, so 1.75 reads 1; 0.25 would then read as zero and gets a text of
  // its own.
  EXPECT_EQ(FormatScaledBytes(TextToReal6("0.25").value), "<1 b");
  EXPECT_EQ(FormatScaledBytes(TextToReal6("1.75").value), "1 b");
  EXPECT_EQ(FormatScaledBytes(TextToReal6("-5000").value), "-5000 b");
  EXPECT_EQ(FormatScaledBytes(TextToReal6("1E15").value), "909.49 T");
}

TEST(ScaledUnitsTest, DurationsOverADayShowDaysAndHours) {
  // The 776441 hours are 32351 days and 17 hours, and the 55 seconds are dropped. Without int64_t
  // the product would pass the range of a 32-bit int.
  const struct {
    int64_t seconds;
    const char* text;
  } cases[] = {
      {0, "00:00:00"},
      {59, "00:00:59"},
      {4 * 3600 + 5 * 60 + 6, "04:05:06"},
      {86399, "23:59:59"},
      {86400, "1 d 00:00"},
      {9 * 86400 + 4 * 3600 + 5 * 60 + 59, "9 d 04:05"},
      {776441 * int64_t{3600} + 17 * 60 + 55, "32351 d 17:17"},
      {-90061, "-1 d 01:01"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatDaysDuration(c.seconds), c.text) << c.seconds;
  // 2^127 does not fit in __int128, so the lowest value is built from 2^126; negating it would
  // overflow. Its day count is about 1.969E33, hence the leading "-1".
  const __int128 lowest = -(static_cast<__int128>(1) << 126) * 2;
  EXPECT_EQ(FormatDaysDuration(lowest).substr(0, 2), "-1");
}

}  // namespace
}  // namespace lumatrak
