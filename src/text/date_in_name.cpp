/*
 * Copies a name character by character, putting pieces of the date's text in place of the percent
 * codes.
 */
#include "text/date_in_name.h"

#include "text/calendar_day.h"

namespace lumatrak {

std::optional<std::string> ExpandDateInName(std::string_view name, const CalendarDate& date) {
  // "yyyy-mm-dd": each field at a fixed place.
  const std::string parts = CalendarDateText(date);
  std::string expanded;
  for (size_t i = 0; i < name.size(); ++i) {
    if (name[i] != '%') {
      expanded.push_back(name[i]);
      continue;
    }
    // Steps onto the code letter; a name ending in a lone "%" stops here, before name[i] would
    // read past its end.
    if (++i == name.size()) return std::nullopt;
    switch (name[i]) {
      case 'Y':
        // Counted from the end, so a longer year stays whole: 12026-03-07 has 11 characters and
        // gives 5.
        expanded.append(parts, 0, parts.size() - 6);
        break;
      case 'm':
        expanded.append(parts, parts.size() - 5, 2);
        break;
      case 'd':
        expanded.append(parts, parts.size() - 2, 2);
        break;
      case '%':
        expanded.push_back('%');
        break;
      default:
        return std::nullopt;
    }
  }
  return expanded;
}

}  // namespace lumatrak
