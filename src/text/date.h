#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace lumatrak {

// A date as month, day and two-digit year. Month 0 means no date.
struct DateTriple {
  uint16_t month = 0;
  uint16_t day = 0;
  uint16_t year = 0;

  bool valid() const { return month != 0; }
  friend bool operator==(const DateTriple&, const DateTriple&) = default;
};

// Reads month "/" day "/" year from the start of the text; the year is the
// next two characters at most and anything after them is ignored. Only the
// parts being numbers in 0 to 65535 is checked; otherwise the month is 0.
DateTriple ParseDate(std::string_view text);

// The clock's date with the year modulo 100.
DateTriple Today(Clock& clock);

// month/day/year in decimal without leading zeros: 3/7/94, 12/31/5.
std::string DateText(const DateTriple& date);

}  // namespace lumatrak
