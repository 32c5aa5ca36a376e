#pragma once

// What the end-to-end tests of the CSV and the web page share: a store
// written in the test's directory through the store itself, and the
// example directory.

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/e2e.h"
#include "platform/posix_file_system.h"
#include "store/day_record.h"
#include "store/format.h"
#include "store/link_figures.h"
#include "store/node_address.h"
#include "store/statistics_store.h"
#include "store/system_list.h"
#include "store/year_file_name.h"
#include "text/date.h"

namespace lumatrak::testing {

inline constexpr char kPython[] = "/usr/bin/python3";

// The text report's data and time figures in Python, for the scripts that
// read an output back and print its totals block as that report does. A
// script written beside it imports it: `from report_formats import data,
// duration`.
inline constexpr char kReportFormatsName[] = "report_formats.py";
inline constexpr char kReportFormats[] = R"PY(
def data(x):
    if x > 2**20:
        v = int(x * 100 / 2**20)
        return ('%d.%02d' % (v // 100, v % 100)).rjust(3) + 'M'
    if x > 51200:
        return str(int(x / 1024)).rjust(3) + 'K'
    return str(int(x)).rjust(3) + 'b'

def duration(s):
    h, rest = divmod(s, 3600)
    return ('%02d:' % h if h else '') + '%02d:%02d' % divmod(rest, 60)
)PY";

// A temporary directory with a store, where the real binary runs.
class OutputsDirectory : public BinaryDirectory {
 public:
  static SystemTotals System(const char* address, int64_t sent, int64_t sendSeconds,
                             int64_t received, int64_t receiveSeconds) {
    return {*ParseNodeAddress(address), Real6::FromInteger(sent), Real6::FromInteger(received),
            sendSeconds, receiveSeconds};
  }

  // Stores a day as a harvest would.
  void StoreDay(const DateTriple& day, const std::vector<SystemTotals>& systems) {
    ScopedChdir here(dir_.path());
    PosixFileSystem fs;
    StatisticsStore store(fs);
    store.LoadYearIndex(day.year);
    SystemList list;
    for (const SystemTotals& system : systems) list.FindOrInsertSystem(system.address) = system;
    store.FlushDay(list, day);
    store.SaveYearIndex(day.year);
  }
  void StoreDay(const std::string& date, const std::vector<SystemTotals>& systems) {
    StoreDay(ParseDate(date), systems);
  }

  // A day whose records carry their link figures (figures[i] those of
  // records[i]), as the harvest of a binkd log stores them.
  void StoreDayWithFigures(const std::string& date, const std::vector<DayRecord>& records,
                           const std::vector<LinkFigures>& figures) {
    ScopedChdir here(dir_.path());
    PosixFileSystem fs;
    StatisticsStore store(fs);
    const DateTriple day = ParseDate(date);
    store.LoadYearIndex(day.year);
    store.FlushDay(records, figures, day);
    store.SaveYearIndex(day.year);
  }

  // The worked example's two systems on 1/5/97, and one on a later day.
  void StoreExample() {
    constexpr int64_t kMiB = int64_t{1} << 20;
    StoreDay("1/5/97", {System("1:234/56.7", 900, 3, 60 * 1024, 59),
                        System("2:502/123", kMiB * 3 / 2, 75, 2 * kMiB, 3725)});
    StoreDay("2/1/97", {System("3:3/3", 1, 1, 1, 1)});
  }

  // Ten years of a hub, two stored days a month, twenty systems a day out
  // of fifty.
  void StoreTenYears() {
    ScopedChdir here(dir_.path());
    PosixFileSystem fs;
    StatisticsStore store(fs);
    for (int year = 90; year < 100; ++year) {
      store.LoadYearIndex(year);
      for (int month = 1; month <= 12; ++month) {
        for (const int day : {1, 15}) {
          SystemList list;
          for (int i = 0; i < 20; ++i) {
            const int n = (year * 31 + month * 7 + day + i * 3) % 50;
            SystemTotals& s = list.FindOrInsertSystem(
                {static_cast<uint8_t>(1 + n % 2), static_cast<uint16_t>(100 + n), 1, 0});
            s.bytesSent = Real6::FromInteger(1000 * (n + 1) + year * month);
            s.bytesReceived = Real6::FromInteger(5000 * (n + 1) + day);
            s.sendSeconds = 10 + n;
            s.receiveSeconds = 20 + month;
          }
          store.FlushDay(list, {static_cast<uint16_t>(month), static_cast<uint16_t>(day),
                                static_cast<uint16_t>(year)});
        }
      }
      store.SaveYearIndex(year);
    }
  }

  // The example directory's log and settings, copied into the test's directory.
  void CopyExample() {
    for (const char* name : {"MQ.LOG", "Lumatrak.CFG"}) {
      std::filesystem::copy_file(std::string(LUMATRAK_SOURCE_DIR) + "/examples/" + name,
                                 Path(name));
    }
  }

  // The lines of the report file's totals block, from "Totals:" on.
  static std::vector<std::string> TotalsLines(const std::string& report) {
    std::vector<std::string> lines;
    const size_t start = report.find("Totals:\r\n");
    if (start == std::string::npos) return lines;
    size_t at = start + 9;
    while (at < report.size()) {
      const size_t end = report.find("\r\n", at);
      lines.push_back(report.substr(at, end - at));
      at = end + 2;
    }
    return lines;
  }
};

class OutputsE2eTest : public ::testing::Test, public OutputsDirectory {
 protected:
  using OutputsDirectory::Run;  // not the test's own
};

}  // namespace lumatrak::testing
