#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "platform/text_writer.h"
#include "report/format.h"
#include "settings/settings.h"
#include "store/real6.h"
#include "store/system_list.h"

namespace lumatrak {

// The report's active outputs, always served in this order: the report file
// (unless "NONE"), the second report file (unless "NONE"), the screen
// (unless "NO"). A file named "" is standard output. Nothing is opened
// before BeginReport.
class ReportOutputs {
 public:
  // Reads the output settings, the layout and the two dates.
  ReportOutputs(Platform& platform, const Settings& settings);

  // Creates (empties) each file and clears the screen, each followed by the
  // title and the column header. A file that cannot be created throws
  // FatalIoError; the outputs before it keep what they got.
  void BeginReport();

  // The system's line, to each active output; lines reach a file in large
  // writes, so on a stop a file holds the lines up to its last one. Write
  // errors throw FatalIoError.
  void WriteSystemLine(const SystemTotals& system);

  // The totals block, and the lines of `after` (a table that follows the
  // report), to each active output; each file is closed right after them.
  // Write or close errors throw FatalIoError.
  void EndReport(int64_t systems, __int128 sendSeconds, __int128 receiveSeconds,
                 const Real6& bytesSent, const Real6& bytesReceived,
                 const std::vector<std::string>& after = {});

 private:
  void WriteLine(std::string_view line);
  // Collects a line for the file, writing what is collected when it is
  // large, or at once when the two reports share standard output.
  void Emit(TextWriter& file, std::string_view line) const;

  Platform& platform_;
  const Settings& settings_;
  ReportLayout layout_;
  std::optional<TextWriter> reportFile_;
  std::optional<TextWriter> secondReportFile_;
  bool screen_;
  bool lineByLine_;
};

}  // namespace lumatrak
