/*
 * Turns byte counts and second counts into short texts, cutting what does not fit instead of
 * rounding it. Both byte overloads pick a unit first, then share one step that prints hundredths
 * of it.
 */
#include "report/scaled_units.h"

#include "text/text.h"

namespace lumatrak {
namespace {

constexpr char kUnits[] = {'K', 'M', 'G', 'T'};
constexpr int kLargestUnit = 4;

std::string TwoDigits(int64_t value) {
  std::string text;
  if (value < 10) text.push_back('0');
  text.append(IntToText(value));
  return text;
}

// The unit (1 for K ... 4 for T) of a whole byte count of 1,024 or more.
int UnitOf(unsigned __int128 whole) {
  int unit = 1;
  // Each unit starts at a power of 1,024: 1,048,575 is still K, 1,048,576 is M. T has no upper
  // bound.
  while (unit < kLargestUnit && whole >= (static_cast<unsigned __int128>(1) << (10 * (unit + 1)))) {
    ++unit;
  }
  return unit;
}

std::string Hundredths(__int128 hundredths, int unit) {
  std::string text = Int128ToText(hundredths / 100);
  text.push_back('.');
  // The padding keeps the decimals in place: 104 hundredths read 1.04, not 1.4.
  text.append(TwoDigits(static_cast<int64_t>(hundredths % 100)));
  text.push_back(' ');
  text.push_back(kUnits[unit - 1]);
  return text;
}

std::string DaysDuration(unsigned __int128 seconds) {
  constexpr unsigned kDay = 86400;
  const unsigned __int128 days = seconds / kDay;
  const auto rest = static_cast<int64_t>(seconds % kDay);
  const std::string clock = TwoDigits(rest / 3600) + ":" + TwoDigits(rest / 60 % 60);
  if (days == 0) return clock + ":" + TwoDigits(rest % 60);
  // Leftover seconds are dropped here: 90,061 gives "1 d 01:01".
  return Int128ToText(static_cast<__int128>(days)) + " d " + clock;
}

}  // namespace

std::string FormatScaledBytes(const Real6& bytes) {
  const __int128 whole = bytes.Truncated();
  // Negatives must leave before the unsigned cast below, which would make them huge.
  if (bytes.IsNegative()) return Int128ToText(whole) + " b";
  if (whole < 1024) {
    if (whole == 0 && !bytes.IsZero()) return "<1 b";
    return Int128ToText(whole) + " b";
  }
  const int unit = UnitOf(static_cast<unsigned __int128>(whole));
  return Hundredths(bytes.TruncatedScaled(100, 10 * unit), unit);
}

std::string FormatScaledBytes(uint64_t bytes) {
  if (bytes < 1024) return IntToText(static_cast<int64_t>(bytes)) + " b";
  const int unit = UnitOf(bytes);
  const auto hundredths =
      static_cast<__int128>((static_cast<unsigned __int128>(bytes) * 100) >> (10 * unit));
  return Hundredths(hundredths, unit);
}

std::string FormatDaysDuration(__int128 seconds) {
  if (seconds < 0) {
    // The magnitude as unsigned, so even the most negative count has one.
    return "-" + DaysDuration(static_cast<unsigned __int128>(-(seconds + 1)) + 1);
  }
  return DaysDuration(static_cast<unsigned __int128>(seconds));
}

}  // namespace lumatrak
