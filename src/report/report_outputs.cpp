#include "report/report_outputs.h"

#include <string>
#include <vector>

namespace lumatrak {
namespace {

// Lines reach a file in writes of this size: a hub's report has thousands
// of lines, and a write for each was a fifth of its time.
constexpr size_t kWriteAt = 64 * 1024;

}  // namespace

void ReportOutputs::Emit(TextWriter& file, std::string_view line) const {
  file.WriteLine(line);
  if (lineByLine_ || file.pending() >= kWriteAt) file.Flush();
}

ReportOutputs::ReportOutputs(Platform& platform, const Settings& settings)
    : platform_(platform),
      settings_(settings),
      layout_(settings.separateTimes == "NO" ? ReportLayout::kCombined : ReportLayout::kSeparate),
      screen_(settings.screen != "NO"),
      // Two reports on standard output interleave line by line.
      lineByLine_(settings.reportFile.empty() && settings.secondReportFile.empty()) {}

void ReportOutputs::BeginReport() {
  const std::string title = FormatTitle(settings_.startDate, settings_.endDate);
  const std::string header = FormatColumnHeader(layout_);
  if (settings_.reportFile != "NONE") {
    reportFile_.emplace(CreateTextFile(platform_.fs, settings_.reportFile));
    Emit(*reportFile_, title);
    Emit(*reportFile_, header);
    reportFile_->Flush();  // the file holds its head before the next is created
  }
  if (settings_.secondReportFile != "NONE") {
    secondReportFile_.emplace(CreateTextFile(platform_.fs, settings_.secondReportFile));
    Emit(*secondReportFile_, title);
    Emit(*secondReportFile_, header);
  }
  if (screen_) {
    platform_.console.Clear();
    platform_.console.WriteLine(title);
    platform_.console.WriteLine(header);
  }
}

void ReportOutputs::WriteLine(std::string_view line) {
  if (reportFile_) Emit(*reportFile_, line);
  if (secondReportFile_) Emit(*secondReportFile_, line);
  if (screen_) platform_.console.WriteLine(line);
}

void ReportOutputs::WriteSystemLine(const SystemTotals& system) {
  WriteLine(FormatSystemLine(system, layout_));
}

void ReportOutputs::EndReport(int64_t systems, __int128 sendSeconds, __int128 receiveSeconds,
                              const Real6& bytesSent, const Real6& bytesReceived,
                              const std::vector<std::string>& after) {
  std::vector<std::string> block =
      FormatTotalsBlock(layout_, systems, sendSeconds, receiveSeconds, bytesSent, bytesReceived);
  block.insert(block.end(), after.begin(), after.end());
  for (std::optional<TextWriter>* file : {&reportFile_, &secondReportFile_}) {
    if (!*file) continue;
    for (const std::string& line : block) Emit(**file, line);
    (*file)->Close();
    file->reset();
  }
  if (screen_) {
    for (const std::string& line : block) platform_.console.WriteLine(line);
  }
}

}  // namespace lumatrak
