/*
 * Drives the outputs in a fixed order: opening, one call per system in the model's order, then the
 * totals block with the link table, whose lines stay empty unless `sessions` is set.
 */
#include "report/text_report.h"

#include "report/link_table.h"
#include "report/report_outputs.h"

namespace lumatrak {

void WriteTextReport(Platform& platform, const Settings& settings, const ReportModel& model) {
  ReportOutputs outputs(platform, settings);
  outputs.BeginReport();
  for (const SystemTotals& system : model.systems) outputs.WriteSystemLine(system);
  const ReportTotals& totals = model.totals;
  outputs.EndReport(totals.systems, totals.sendSeconds, totals.receiveSeconds, totals.bytesSent,
                    totals.bytesReceived,
                    settings.extra.sessions ? FormatLinkTable(model) : std::vector<std::string>());
}

}  // namespace lumatrak
