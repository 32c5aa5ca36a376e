/*
 * Converts between month/day/year text and DateTriple, and takes today's date from the clock.
 * ParseDate cuts the text at its slashes and gives up with an all-zero triple at the first part
 * that fails. No calendar check is made, so 13/45/99 comes through as valid.
 */
#include "text/date.h"

#include <optional>

#include "text/text.h"

namespace lumatrak {
namespace {

std::optional<uint16_t> DatePart(std::string_view text) {
  const TextToIntResult result = TextToInt(text);
  // Checked before narrowing, since 65537 would otherwise wrap to month 1.
  if (!result.ok() || result.value < 0 || result.value > 65535) return std::nullopt;
  return static_cast<uint16_t>(result.value);
}

}  // namespace

DateTriple ParseDate(std::string_view text) {
  const size_t first = text.find('/');
  if (first == std::string_view::npos) return {};
  const std::optional<uint16_t> month = DatePart(text.substr(0, first));
  if (!month) return {};
  text.remove_prefix(first + 1);
  const size_t second = text.find('/');
  if (second == std::string_view::npos) return {};
  const std::optional<uint16_t> day = DatePart(text.substr(0, second));
  if (!day) return {};
  text.remove_prefix(second + 1);
  // Two characters at most are taken, so 3/7/1994 yields year 19.
  const std::optional<uint16_t> year = DatePart(text.substr(0, 2));
  if (!year) return {};
  return {*month, *day, *year};
}

std::string DateText(const DateTriple& date) {
  std::string text = IntToText(date.month);
  text.push_back('/');
  text.append(IntToText(date.day));
  text.push_back('/');
  text.append(IntToText(date.year));
  return text;
}

DateTriple Today(Clock& clock) {
  const CalendarDate now = clock.Today();
  // 2026 becomes 26, and 2000 becomes 0.
  return {static_cast<uint16_t>(now.month), static_cast<uint16_t>(now.day),
          static_cast<uint16_t>(now.year % 100)};
}

}  // namespace lumatrak
