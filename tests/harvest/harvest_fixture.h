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
#include "store/link_figures.h"
#include "store/stored_link_reader.h"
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

  // The link figures of one stored day's records, one line of text each:
  // "1:234/56.0 contacts 1 in 0/0 out 1/0 unanswered 0 files 2/1 online 5
  // failed 0/0/0/0" (failed: refused, timed out, password, other); a figure
  // of a group not known is "-".
  std::vector<std::string> DayFigures(int year, int month, int day) {
    const IndexEntry entry = StoredEntry(year, month, day);
    const std::vector<std::string> records = DayRecords(year, month, day);
    std::vector<LinkFigures> figures(records.size());
    StoredLinkReader reader(fs_, [](const std::string& warning) { ADD_FAILURE() << warning; });
    reader.BeginYear(year);
    if (!figures.empty()) reader.Read(entry.first, figures.size(), figures.data());
    reader.EndYear();
    std::vector<std::string> lines;
    for (size_t i = 0; i < records.size(); ++i) {
      lines.push_back(records[i].substr(0, records[i].find(' ')) + " " + Describe(figures[i]));
    }
    return lines;
  }

  static std::string Describe(const LinkFigures& f) {
    const auto n = [&f](uint8_t group, uint32_t value) {
      return f.Knows(group) ? std::to_string(value) : std::string("-");
    };
    using L = LinkFigures;
    return "contacts " + n(L::kContacts, f.contacts) + " in " + n(L::kSessions, f.sessionsInOk) +
           "/" + n(L::kSessions, f.sessionsInFailed) + " out " + n(L::kSessions, f.sessionsOutOk) +
           "/" + n(L::kSessions, f.sessionsOutFailed) + " unanswered " +
           n(L::kSessions, f.callsUnanswered) + " files " + n(L::kFiles, f.filesSent) + "/" +
           n(L::kFiles, f.filesReceived) + " online " + n(L::kOnline, f.secondsOnline) +
           " failed " + n(L::kSessions, f.failedRefused) + "/" + n(L::kSessions, f.failedTimedOut) +
           "/" + n(L::kSessions, f.failedPassword) + "/" + n(L::kSessions, f.failedOther);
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
