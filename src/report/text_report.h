#pragma once

#include "platform/platform.h"
#include "report/report_model.h"
#include "settings/settings.h"

namespace lumatrak {

// The text report of the model: title, column header, one line per system
// that passes and the totals block, to each active output (the report file,
// the second report file, the screen); with --sessions, the table of link
// figures after it. Failures throw FatalIoError.
void WriteTextReport(Platform& platform, const Settings& settings, const ReportModel& model);

}  // namespace lumatrak
