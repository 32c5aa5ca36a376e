#pragma once

#include <string>
#include <vector>

#include "platform/file_system.h"
#include "report/report_model.h"

namespace lumatrak {

// The range in a few lines for the terminal, none wider than 80 columns:
// a heading with the range, the note on the units, then tables of sent,
// received and total bytes (in b, K, M, G, T) and sessions with the failed
// among them (blank where the stored days do not know them): one line per
// year of the range; one per month when it spans more than one; one per
// day when it is at most 62 days long; and the ten busiest days. Every
// year, month and day of the range has its line, in walk order; one that
// holds no stored record of the systems reported shows "-" in its figures,
// so a day the harvest never stored stands out from a quiet one. Only a
// byte count of thousands of T would widen a line past 80.
std::vector<std::string> SummaryLines(const ReportModel& model);

// Writes the lines, each ended by a line feed, to `name`, replacing an
// existing file whole; "" is standard output. Throws FatalIoError.
void WriteSummary(FileSystem& fs, const std::string& name, const ReportModel& model);

}  // namespace lumatrak
