#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "store/real6.h"
#include "store/system_list.h"
#include "text/date.h"

namespace lumatrak {

// The two column layouts of the report.
enum class ReportLayout {
  kCombined,  // one total time per system
  kSeparate,  // send time and receive time after their byte counts
};

// n blanks; the empty text for n of 0 or less.
std::string Blanks(int n);

// A byte count as "b" up to 51200, "K" up to 2^20, else "M" cut to
// hundredths; at least 3 characters before the unit, blanks on the left.
// Negative counts are shown in bytes, with their sign.
std::string FormatBytes(const Real6& bytes);

// Seconds as [hh:]mm:ss; the hours only when there is one, never limited to
// two digits. A negative count is "-" and the text of its magnitude.
std::string FormatDuration(__int128 seconds);

// "Lumatrak - Reporting on m/d/y to m/d/y", the end year modulo 100.
std::string FormatTitle(const DateTriple& start, const DateTriple& end);

// The column header line of the layout.
std::string FormatColumnHeader(ReportLayout layout);

// One system's line. A value that does not fit its column gets one blank
// before it, so values never run together.
std::string FormatSystemLine(const SystemTotals& system, ReportLayout layout);

// The totals block: an empty line, "Totals:" and one labelled line per
// total; the combined layout shows the sum of the two times.
std::vector<std::string> FormatTotalsBlock(ReportLayout layout, int64_t systems,
                                           __int128 sendSeconds, __int128 receiveSeconds,
                                           const Real6& bytesSent, const Real6& bytesReceived);

}  // namespace lumatrak
