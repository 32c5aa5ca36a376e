#pragma once

#include "report/link_sums.h"
#include "store/exact_byte_sum.h"
#include "text/date.h"

namespace lumatrak {

// The traffic and link figures of the systems that pass the address lists,
// summed over one day, month or year of a report's range.
struct DayTotals {
  DateTriple date;  // the walk date of the day, or the first day of the period
  ExactByteSum bytesSent;
  ExactByteSum bytesReceived;
  LinkSums links;  // when the walk read them
};

}  // namespace lumatrak
