#include <map>

#include "binkd_log_generator.h"
#include "harvest/binkd/binkd_calendar.h"
#include "harvest/binkd/binkd_fixture.h"

namespace lumatrak::testing {
namespace {

// A generated binkd log states what every day must store: weeks of
// interleaved sessions across a year end, files of long names among them, cut into rotated logs
// (the older ones compressed, one cut in the middle of a day), must come out so, and so must a log
// harvested every day as it grows.
class GeneratedBinkdLogTest : public BinkdHarvestTest {
 protected:
  static constexpr int kDays = 30;

  GeneratedBinkdLogTest() {
    LogGeneratorOptions options;
    options.seed = 11;
    options.firstDay = {2024, 12, 15};
    options.systemCount = 40;
    options.sessionsPerDay = 40;
    options.longFileNames = true;
    BinkdLogGenerator generator(options);
    CalendarDate date = options.firstDay;
    for (int i = 0; i < kDays; ++i) {
      chunks_.emplace_back();
      days_.push_back(generator.AppendDay(&chunks_.back()));
      dates_.push_back(date);
      date = Next(date);
    }
  }

  static CalendarDate Next(CalendarDate d) {
    static constexpr int kLength[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (++d.day > kLength[d.month - 1] + (d.month == 2 && d.year % 4 == 0)) {
      d.day = 1;
      if (++d.month > 12) {
        d.month = 1;
        ++d.year;
      }
    }
    return d;
  }

  static std::string Describe(const NodeAddress& a, const ExpectedTotals& t) {
    DayRecord record;
    record.address = a;
    record.bytesSent = Real6::FromInteger(t.bytesSent);
    record.bytesReceived = Real6::FromInteger(t.bytesReceived);
    record.sendSeconds = static_cast<int32_t>(t.sendSeconds);
    record.receiveSeconds = static_cast<int32_t>(t.receiveSeconds);
    return HarvestTest::Describe(record);
  }

  // The days before `until` are stored as generated.
  void ExpectStoredAsGenerated(int until) {
    int systems = 0;
    for (int i = 0; i < until; ++i) {
      const GeneratedDay& day = days_[i];
      std::vector<std::string> expected;
      for (const auto& [address, totals] : day.systems) {
        expected.push_back(Describe(address, totals));
      }
      EXPECT_EQ(DayRecords(day.date.year, day.date.month, day.date.day), expected)
          << DateText(day.date);
      systems += static_cast<int>(day.systems.size());
    }
    EXPECT_GT(systems, 300);
    EXPECT_FALSE(fs_.Exists("FREQ.LST"));
  }

  // Lines dated the day before the line above them.
  static int LateLines(const std::string& text) {
    int late = 0;
    MonthDay previous;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
      BinkdStamp stamp;
      if (!ReadBinkdStamp(std::string_view(text).substr(start, end - start), &stamp)) continue;
      late += IsDayBefore(stamp.date, previous);
      previous = stamp.date;
    }
    return late;
  }

  // Transfer lines too long for a reader to keep whole.
  static int LongTransferLines(const std::string& text) {
    int count = 0;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
      const std::string_view line = std::string_view(text).substr(start, end - start);
      count += line.size() > LineReader::kMaxHeadAndTail && line.ends_with("@fidonet)");
    }
    return count;
  }

  std::string Chunks(int from, int to) const {
    std::string text;
    for (int i = from; i < to; ++i) text += chunks_[i];
    return text;
  }

  std::vector<std::string> chunks_;  // the lines written on each day
  std::vector<GeneratedDay> days_;
  std::vector<CalendarDate> dates_;
};

TEST_F(GeneratedBinkdLogTest, RotatedLogsAreStoredAsGenerated) {
  // Weekly rotations; one falls in the middle of day 20.
  const std::string& day20 = chunks_[20];
  const size_t middle = day20.find('\n', day20.size() / 2) + 1;
  WriteBinkdText("binkd.3.gz", Gzip(Chunks(0, 6)), dates_[5]);
  WriteBinkdText("binkd.2.gz", Gzip(Chunks(6, 13)), dates_[12]);
  WriteBinkdText("binkd.1", Chunks(13, 20) + day20.substr(0, middle), dates_[20]);
  WriteBinkdText("binkd", day20.substr(middle) + Chunks(21, kDays), dates_[kDays - 1]);
  clock_.Set(Next(dates_[kDays - 1]));
  Logs({"binkd*"});
  Harvest();
  ExpectStoredAsGenerated(kDays);
  // The log reaches across the year end and holds late lines and long ones.
  EXPECT_EQ(days_.front().date.year, 24);
  EXPECT_EQ(days_.back().date.year, 25);
  EXPECT_GT(LateLines(Chunks(0, kDays)), 3);
  EXPECT_GT(LongTransferLines(Chunks(0, kDays)), 100);
}

TEST_F(GeneratedBinkdLogTest, HarvestingEveryDayStoresWhatOneRunStores) {
  settings_.logFile = "binkd";
  for (int i = 0; i < kDays; ++i) {
    // In the evening of day i: its lines so far are today's.
    WriteBinkdText("binkd", Chunks(0, i + 1), dates_[i]);
    clock_.Set(dates_[i]);
    Harvest();
  }
  ExpectStoredAsGenerated(kDays - 1);
}

}  // namespace
}  // namespace lumatrak::testing
