#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "report/store_wide.h"
#include "text/date.h"

namespace lumatrak {

// The whole store as the text exposition format that a node exporter's
// textfile collector reads: per link (label link="2:5020/1"), bytes and
// seconds each way, sessions by direction and result, unanswered calls,
// files each way and the last day seen; and the last stored day. Every
// metric has its # HELP and # TYPE lines, also when it has no sample; a
// figure group no day of a link knew gives that link no sample of it;
// samples carry no timestamp. Byte counts are exact: whole numbers as
// digits, others as the shortest decimal equal to them, as in the CSV.
// Days are taken as UTC days: a day's sample is the Unix time of its
// 00:00 UTC.
std::string PrometheusText(const StoreWideSums& sums);

// A label value between its quotes: backslash, double quote and line feed
// escaped as \\, \" and \n.
std::string PrometheusLabelValue(std::string_view text);

// The Unix time of 00:00 UTC of a walk date (years 69 to 168); a day past
// its month's end (2/30) counts on into the next month.
int64_t UnixDayStart(const DateTriple& walkDate);

}  // namespace lumatrak
