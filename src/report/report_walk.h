#pragma once

#include "store/statistics_store.h"
#include "store/system_list.h"
#include "text/date.h"

namespace lumatrak {

// The two-digit year whose files hold a walk year: years 100 to 109 stand
// for the years after 99.
int FileYear(int year);

// Merges every stored day from start to end (start not after end) into the
// list, in calendar order over 12 x 31 positions a year, skipping years
// without an index file. Positions outside the index are never looked up;
// an end the walk cannot reach ends it after December 31 of the end year.
// File errors throw FatalIoError.
void ReadStoredRange(StatisticsStore& store, const DateTriple& start, const DateTriple& end,
                     SystemList& list);

}  // namespace lumatrak
