#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace lumatrak {

// The name with %Y, %m and %d replaced by the date's four-digit year, its
// month and its day in two digits, and %% by one "%": report-%Y-%m.txt
// becomes report-2026-11.txt. nullopt when a "%" is followed by anything
// else, or by nothing.
std::optional<std::string> ExpandDateInName(std::string_view name, const CalendarDate& date);

}  // namespace lumatrak
