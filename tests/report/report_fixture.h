#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "filters/address_filters.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/memory_file_system.h"
#include "platform/platform.h"
#include "report/run_report.h"
#include "run/program.h"
#include "settings/settings.h"
#include "store/day_record.h"
#include "store/format.h"
#include "store/node_address.h"
#include "store/statistics_store.h"
#include "store/system_list.h"
#include "store/year_file_name.h"
#include "store/year_index.h"
#include "text/date.h"

namespace lumatrak {

// A store in memory, filled day by day as the harvest fills it, and report
// runs over it with the settings a command line gives.
class ReportFixture : public ::testing::Test {
 protected:
  // One system's totals for a day.
  static SystemTotals System(const char* address, int64_t sent = 0, int64_t sendSeconds = 0,
                             int64_t received = 0, int64_t receiveSeconds = 0) {
    return {*ParseNodeAddress(address), Real6::FromInteger(sent), Real6::FromInteger(received),
            sendSeconds, receiveSeconds};
  }

  // Stores the day m/d/yy with these systems, through the store's own
  // operations, and saves the year's index.
  void StoreDay(const std::string& date, const std::vector<SystemTotals>& systems) {
    const DateTriple day = ParseDate(date);
    ASSERT_TRUE(day.valid()) << date;
    StatisticsStore store(fs_);
    store.LoadYearIndex(day.year);
    SystemList list;
    for (const SystemTotals& system : systems) list.FindOrInsertSystem(system.address) = system;
    store.FlushDay(list, day);
    store.SaveYearIndex(day.year);
  }

  // Settings from the arguments (with the address lists), then the report.
  void Report(const std::vector<std::string>& args) {
    settings_ = Settings();
    filters_ = AddressFilters();
    LoadSettings(platform_, args, settings_, filters_);
    RunReport(platform_, settings_, filters_, err_);
  }

  // The text of a report file as it was written.
  std::string ReportText(const std::string& name = "rep.txt") const { return fs_.Read(name); }

  // What the screen shows, one CR LF after each line, to compare with files.
  std::string ScreenText() const {
    std::string text;
    for (const std::string& line : console_.lines) text += line + "\r\n";
    return text;
  }

  // The systems the report file lists, one address per line.
  std::string ReportedSystems(const std::string& name = "rep.txt") const {
    std::string systems;
    const std::string text = fs_.Read(name);
    size_t begin = 0;
    for (int line = 0; begin < text.size(); ++line) {
      const size_t end = text.find("\r\n", begin);
      const std::string content = text.substr(begin, end - begin);
      begin = end + 2;
      if (content.empty()) break;  // the totals block follows
      if (line < 2) continue;      // title and header
      if (!systems.empty()) systems += ' ';
      systems += content.substr(0, content.find(' '));
    }
    return systems;
  }

  // Unix line ends to the CR LF of the report files.
  static std::string Dos(const std::string& text) {
    std::string dos;
    for (char c : text) {
      if (c == '\n') dos += '\r';
      dos += c;
    }
    return dos;
  }

  MemoryFileSystem fs_;
  RecordingConsole console_;
  FixedClock clock_{{1997, 6, 1}};
  Platform platform_{fs_, console_, clock_};
  Settings settings_;
  AddressFilters filters_;
  std::ostringstream err_;  // the report's warnings
};

// The two systems of the worked example, over two days of January 1997,
// and a system on a day on either side of them, for the outputs that list
// each stored day (the range 1/5/97 to 1/31/97 holds the two).
class RangeExampleFixture : public ReportFixture {
 protected:
  void StoreExample() {
    constexpr int64_t kMiB = int64_t{1} << 20;
    StoreDay("1/4/97", {System("3:3/3", 1, 1, 1, 1)});
    StoreDay("1/5/97", {System("1:234/56.7", 900, 3, 60 * 1024, 59),
                        System("2:502/123", kMiB * 3 / 4, 40, kMiB, 3000)});
    StoreDay("1/31/97", {System("2:502/123", kMiB * 3 / 4, 35, kMiB, 725)});
    StoreDay("2/1/97", {System("3:3/3", 1, 1, 1, 1)});
  }

  // A year's index and day data of these records on one day, as no
  // harvest of whole byte counts writes them.
  void StoreRaw(int year, int month, int day, const std::vector<DayRecord>& records) {
    std::string data;
    for (const DayRecord& r : records) {
      uint8_t bytes[kDayRecordSize];
      r.Encode(bytes);
      data.append(reinterpret_cast<const char*>(bytes), kDayRecordSize);
    }
    YearIndex index;
    index.At(month, day) = {1, static_cast<int32_t>(records.size())};
    uint8_t bytes[kYearIndexSize];
    index.Encode(bytes);
    fs_.WriteFile(YearFileName(year, kIndexExtension),
                  std::string(reinterpret_cast<const char*>(bytes), kYearIndexSize));
    fs_.WriteFile(YearFileName(year, kHarvestDataExtension), data);
  }
};

}  // namespace lumatrak
