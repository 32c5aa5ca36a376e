#include "report/run_report.h"

#include "report/report_model.h"
#include "report/report_range.h"
#include "report/text_report.h"

namespace lumatrak {

void RunReport(Platform& platform, Settings& settings, const AddressFilters& filters) {
  if (!SettleReportRange(settings)) return;
  const ReportModel model =
      BuildReportModel(platform.fs, settings.startDate, settings.endDate, filters);
  // A range with nothing stored gets no text report: no file is created or
  // emptied and the screen is not cleared.
  if (model.anyStored) WriteTextReport(platform, settings, model);
}

}  // namespace lumatrak
