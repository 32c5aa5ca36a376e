#pragma once

#include <string>

#include "platform/clock.h"
#include "platform/file_system.h"
#include "report/format.h"
#include "report/html_links.h"
#include "report/report_model.h"

namespace lumatrak {

// What the page says beside the model: how times are shown, the name the
// user gave it and when it was made.
struct HtmlPageOptions {
  ReportLayout layout = ReportLayout::kCombined;
  std::string title;  // --title, as typed; "" for none
  CalendarTime made{{0, 0, 0}, 0, 0};
  // The links' last seen in the whole store; without it, in the range.
  const StoreLastSeenDays* lastSeen = nullptr;
};

// The report as one self-contained web page: no script, no request for any
// other file (a content security policy forbids them), inline style and SVG
// charts, laid out for the screen in a light or dark scheme as the reader's
// system prefers, and for print in black on white. It shows the title and
// the range in ISO dates, the time of making, the totals block, the traffic
// per day (per week, month or year for longer ranges) or, for one day, that
// day's systems; the systems with the most traffic, the totals per year and
// per month and the busiest days where the range holds more than one; the
// table of systems, busiest first; and, when the link figures were read, the
// links table and the failed sessions by reason. Byte counts scale from b to
// T in steps of 1024. A range with nothing stored gives a page that says so.
std::string HtmlPage(const ReportModel& model, const HtmlPageOptions& options);

// Writes the page to `name`, replacing an existing file whole; "" is
// standard output. Throws FatalIoError.
void WriteHtmlReport(FileSystem& fs, const std::string& name, const ReportModel& model,
                     const HtmlPageOptions& options);

}  // namespace lumatrak
