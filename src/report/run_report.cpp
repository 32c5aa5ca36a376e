#include "report/run_report.h"

#include <optional>

#include "report/csv_report.h"
#include "report/html_report.h"
#include "report/report_model.h"
#include "report/report_range.h"
#include "report/text_report.h"

namespace lumatrak {

void RunReport(Platform& platform, Settings& settings, const AddressFilters& filters) {
  if (!SettleReportRange(settings)) return;
  // The CSV's rows stream from the walk into its temporary file, which takes
  // the place of the old file once the walk is through: a stop on the way
  // leaves the old one. On standard output the CSV comes before the text
  // report and the page, as it is made first.
  std::optional<CsvReport> csv;
  if (settings.extra.csvFile != "NONE") csv.emplace(platform.fs, settings.extra.csvFile);
  const ReportModel model = BuildReportModel(platform.fs, settings.startDate, settings.endDate,
                                             filters, csv ? &*csv : nullptr);
  if (csv) csv->Finish();
  // A range with nothing stored gets no text report: no file is created or
  // emptied and the screen is not cleared.
  if (model.anyStored) WriteTextReport(platform, settings, model);
  if (settings.extra.htmlFile != "NONE") {
    WriteHtmlReport(
        platform.fs, settings.extra.htmlFile, model,
        settings.separateTimes == "NO" ? ReportLayout::kCombined : ReportLayout::kSeparate);
  }
}

}  // namespace lumatrak
