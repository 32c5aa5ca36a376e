/*
 * Checks, shifts, compares, parses and prints calendar dates, leaving leap years and month lengths
 * to std::chrono. AddDays and DayOfWeek convert to a serial day count and expect a real calendar
 * day. ParseIsoDate ends with that check, so its result can go straight to them.
 */
#include "text/calendar_day.h"

#include <chrono>

namespace lumatrak {
namespace {

std::chrono::year_month_day ToChrono(const CalendarDate& date) {
  return {std::chrono::year(date.year), std::chrono::month(static_cast<unsigned>(date.month)),
          std::chrono::day(static_cast<unsigned>(date.day))};
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads one or two digits at `at`, moving past them; nullopt for none.
std::optional<int> SmallNumber(std::string_view text, size_t& at) {
  int value = 0;
  size_t digits = 0;
  // Stops after two digits; a third stays in the text, where the caller's test for "-" or the end
  // rejects it.
  while (at < text.size() && IsDigit(text[at]) && digits < 2) {
    value = value * 10 + (text[at] - '0');
    ++at;
    ++digits;
  }
  if (digits == 0) return std::nullopt;
  return value;
}

void AppendDigits(std::string& text, int value, size_t width) {
  const std::string digits = std::to_string(value);
  // Pads but never cuts: 7 at width 2 gives 07, while 12345 at width 4 keeps all five digits.
  if (digits.size() < width) text.append(width - digits.size(), '0');
  text.append(digits);
}

}  // namespace

bool IsCalendarDay(const CalendarDate& date) {
  // The ranges are tested on the ints first, because chrono's month and day hold only small
  // values: 257 could turn into 1 and pass ok().
  if (date.month < 1 || date.month > 12 || date.day < 1 || date.day > 31) return false;
  return ToChrono(date).ok();
}

CalendarDate AddDays(const CalendarDate& date, int days) {
  // Adding to a serial day carries over month and year ends: 2026-02-28 plus 1 gives 2026-03-01.
  const std::chrono::year_month_day moved{std::chrono::sys_days(ToChrono(date)) +
                                          std::chrono::days(days)};
  return {static_cast<int>(moved.year()), static_cast<int>(static_cast<unsigned>(moved.month())),
          static_cast<int>(static_cast<unsigned>(moved.day()))};
}

int DayOfWeek(const CalendarDate& date) {
  // The ISO encoding runs from 1 for Monday to 7 for Sunday.
  return static_cast<int>(
      std::chrono::weekday(std::chrono::sys_days(ToChrono(date))).iso_encoding() - 1);
}

bool IsBefore(const CalendarDate& a, const CalendarDate& b) {
  if (a.year != b.year) return a.year < b.year;
  if (a.month != b.month) return a.month < b.month;
  return a.day < b.day;
}

bool LooksLikeIsoDate(std::string_view text) {
  // The length test comes first, as it keeps text[4] and the loop below inside the text.
  if (text.size() < 5 || text[4] != '-') return false;
  for (size_t i = 0; i < 4; ++i) {
    if (!IsDigit(text[i])) return false;
  }
  return true;
}

std::optional<CalendarDate> ParseIsoDate(std::string_view text) {
  if (!LooksLikeIsoDate(text)) return std::nullopt;
  const int year =
      (text[0] - '0') * 1000 + (text[1] - '0') * 100 + (text[2] - '0') * 10 + (text[3] - '0');
  size_t at = 5;
  const std::optional<int> month = SmallNumber(text, at);
  if (!month || at >= text.size() || text[at] != '-') return std::nullopt;
  ++at;
  const std::optional<int> day = SmallNumber(text, at);
  // The day must end the text: 2026-03-071 stops before the last 1 and is refused.
  if (!day || at != text.size()) return std::nullopt;
  const CalendarDate date{year, *month, *day};
  if (!IsCalendarDay(date)) return std::nullopt;
  return date;
}

std::string CalendarDateText(const CalendarDate& date) {
  std::string text;
  AppendDigits(text, date.year, 4);
  text.push_back('-');
  AppendDigits(text, date.month, 2);
  text.push_back('-');
  AppendDigits(text, date.day, 2);
  return text;
}

}  // namespace lumatrak
