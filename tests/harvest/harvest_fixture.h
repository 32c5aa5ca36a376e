#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "harvest/harvest_log.h"
#include "platform/console.h"
#include "platform/memory_file_system.h"
#include "settings/settings.h"
#include "store/day_record.h"
#include "store/format.h"
#include "store/year_file_name.h"
#include "store/year_index.h"
#include "text/text.h"

namespace lumatrak::testing {

// A harvest over an in-memory directory, today being 6/1/24.
class HarvestTest : public ::testing::Test {
 protected:
  // A log line of `date` at 10:00: the 16-character prefix and the text.
  static std::string L(std::string_view date, std::string_view text) {
    std::string line(date);
    line.append(" 10:00  ");
    line.append(text);
    return line;
  }

  void WriteLog(std::initializer_list<std::string> lines) { fs_.WriteFile("MQ.LOG", Join(lines)); }
  void AppendLog(std::initializer_list<std::string> lines) {
    fs_.WriteFile("MQ.LOG", fs_.Read("MQ.LOG") + Join(lines));
  }

  void Harvest() {
    Platform platform{fs_, console_, clock_};
    HarvestLog(platform, settings_);
  }

  // The stored index entry of a day; (0, 0) when the year has no index file.
  IndexEntry StoredEntry(int year, int month, int day) const {
    const std::string* bytes = fs_.Find(YearFileName(year, kIndexExtension));
    if (bytes == nullptr) return {};
    EXPECT_EQ(bytes->size(), kYearIndexSize);
    if (bytes->size() != kYearIndexSize) return {};
    return YearIndex::Decode(reinterpret_cast<const uint8_t*>(bytes->data())).At(month, day);
  }

  // Every record of the year's day data file, one line of text each.
  std::vector<std::string> Records(int year) const {
    std::vector<std::string> records;
    const std::string bytes = fs_.Read(YearFileName(year, kHarvestDataExtension));
    EXPECT_EQ(bytes.size() % kDayRecordSize, 0u);
    for (size_t at = 0; at + kDayRecordSize <= bytes.size(); at += kDayRecordSize) {
      records.push_back(
          Describe(DayRecord::Decode(reinterpret_cast<const uint8_t*>(bytes.data() + at))));
    }
    return records;
  }

  // The records of one stored day; none when its entry is empty.
  std::vector<std::string> DayRecords(int year, int month, int day) const {
    const IndexEntry entry = StoredEntry(year, month, day);
    const std::vector<std::string> all = Records(year);
    if (entry.first < 1 || entry.last > static_cast<int32_t>(all.size())) return {};
    return {all.begin() + entry.first - 1, all.begin() + entry.last};
  }

  // "1:234/56.0 S 500b 3s R 0b 0s"
  static std::string Describe(const DayRecord& r) {
    return IntToText(r.address.zone) + ":" + IntToText(r.address.net) + "/" +
           IntToText(r.address.node) + "." + IntToText(r.address.point) + " S " +
           Int128ToText(r.bytesSent.Truncated()) + "b " + IntToText(r.sendSeconds) + "s R " +
           Int128ToText(r.bytesReceived.Truncated()) + "b " + IntToText(r.receiveSeconds) + "s";
  }

  std::string Requests() const { return fs_.Read("FREQ.LST"); }

  MemoryFileSystem fs_;
  RecordingConsole console_;
  FixedClock clock_{{2024, 6, 1}};
  Settings settings_;

 private:
  static std::string Join(std::initializer_list<std::string> lines) {
    std::string text;
    for (const std::string& line : lines) text.append(line).append("\r\n");
    return text;
  }
};

}  // namespace lumatrak::testing
