#include "report/run_report.h"

#include <optional>
#include <string>
#include <vector>

#include "report/csv_report.h"
#include "report/day_row_fan_out.h"
#include "report/html_report.h"
#include "report/json_report.h"
#include "report/once_warnings.h"
#include "report/report_model.h"
#include "report/report_range.h"
#include "report/store_wide.h"
#include "report/stored_link_source.h"
#include "report/summary_report.h"
#include "report/text_report.h"

namespace lumatrak {

void RunReport(Platform& platform, Settings& settings, const AddressFilters& filters,
               std::ostream& err) {
  if (!SettleReportRange(settings)) return;
  // The CSV's rows stream from the walk into its temporary file, which takes
  // the place of the old file once the walk is through: a stop on the way
  // leaves the old one. On standard output the CSV comes before the text
  // report and the page, as it is made first.
  std::optional<CsvReport> csv;
  if (settings.extra.csvFile != "NONE") csv.emplace(platform.fs, settings.extra.csvFile);
  // The JSON's days stream the same way; its systems and totals end it.
  std::optional<JsonReport> json;
  if (settings.extra.jsonFile != "NONE") {
    json.emplace(platform.fs, settings.extra.jsonFile, settings.startDate, settings.endDate);
  }
  DayRowFanOut rows;
  if (csv) rows.Add(*csv);
  if (json) rows.Add(*json);
  // The plain text report never opens the companion files.
  const bool html = settings.extra.htmlFile != "NONE";
  const bool summary = settings.extra.summaryFile != "NONE";
  OnceWarnings warnings(err);
  const Warn warn = [&warnings](const std::string& line) { warnings(line); };
  LinkSourceMaker links;
  if (csv || json || html || summary || settings.extra.sessions) {
    links = [&platform, &warn] { return MakeStoredLinkSource(platform.fs, warn); };
  }
  const ReportModel model = BuildReportModel(platform.fs, settings.startDate, settings.endDate,
                                             filters, rows.Target(), links);
  if (csv) csv->Finish();
  if (json) json->Finish(model);
  // A range with nothing stored gets no text report: no file is created or
  // emptied and the screen is not cleared.
  if (model.anyStored) WriteTextReport(platform, settings, model);
  if (html) {
    HtmlPageOptions page;
    page.layout =
        settings.separateTimes == "NO" ? ReportLayout::kCombined : ReportLayout::kSeparate;
    page.title = settings.extra.title;
    page.made = platform.clock.Now();
    StoreLastSeenDays seen;
    if (model.linksRead && !model.systems.empty()) {
      std::vector<NodeAddress> addresses;
      std::vector<DateTriple> inRange;
      addresses.reserve(model.systems.size());
      inRange.reserve(model.systems.size());
      for (size_t i = 0; i < model.systems.size(); ++i) {
        addresses.push_back(model.systems[i].address);
        inRange.push_back(i < model.links.size() ? model.links[i].lastSeen : DateTriple{});
      }
      seen.days =
          StoreLastSeenOfRange(platform.fs, addresses, inRange, model.start, model.end, links);
      seen.lastStoredDay = StoreLastStoredDay(platform.fs);
      page.lastSeen = &seen;
    }
    WriteHtmlReport(platform.fs, settings.extra.htmlFile, model, page);
  }
  if (summary) WriteSummary(platform.fs, settings.extra.summaryFile, model);
}

}  // namespace lumatrak
