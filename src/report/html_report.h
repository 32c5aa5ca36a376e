#pragma once

#include <string>

#include "platform/file_system.h"
#include "report/format.h"
#include "report/report_model.h"

namespace lumatrak {

// The report as one self-contained web page: no script, no request for any
// other file (a content security policy forbids them), inline style and SVG
// charts, laid out for the screen and for print. It shows the title and the
// range, the totals block, the traffic per day (per week, month or year for
// longer ranges), the systems with the most traffic, the table of systems
// with the text report's figures and units and, when the link figures were
// read, the links table and the failed sessions by reason. A range with
// nothing stored gives a page that says so.
std::string HtmlPage(const ReportModel& model, ReportLayout layout);

// Writes the page to `name`, replacing an existing file whole; "" is
// standard output. Throws FatalIoError.
void WriteHtmlReport(FileSystem& fs, const std::string& name, const ReportModel& model,
                     ReportLayout layout);

}  // namespace lumatrak
