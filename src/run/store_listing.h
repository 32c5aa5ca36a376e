#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "text/date.h"

namespace lumatrak {

// The --list lines of one two-digit year whose stored days are `stored`, in
// month and day order: the count, the first and last day, and the calendar
// days missing between them as ranges, the first few when there are many.
std::vector<std::string> YearListingLines(int year, const std::vector<DateTriple>& stored);

// Writes the stored days of every year of the store in the current
// directory, oldest year first, a line or two each. Reads only the year
// indexes; a year whose index cannot be read gets a line saying why.
void ListStore(FileSystem& fs, std::ostream& out);

}  // namespace lumatrak
