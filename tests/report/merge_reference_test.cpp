// The report's merge sums in wide integers while it can and finds systems
// without a tree search; here it must give exactly what the merge it
// replaced gives, record by record through AddReal6, over random stores:
// fractions and exponents, huge and negative values, sums that cross 2^40,
// 2^53 and the top of the 6-byte real's range, days out of address order and
// with a system twice, ranges over missing years and the century.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "filters/address_filters.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/memory_file_system.h"
#include "platform/platform.h"
#include "report/exact_decimal.h"
#include "report/range_walk.h"
#include "report/reference_report.h"
#include "report/report_model.h"
#include "report/run_report.h"
#include "report/traffic_series.h"
#include "settings/settings.h"
#include "store/day_record.h"
#include "store/format.h"
#include "store/year_file_name.h"
#include "store/year_index.h"
#include "text/date.h"

namespace lumatrak {
namespace {

constexpr int64_t kTwoTo40 = int64_t{1} << 40;

class RandomStore {
 public:
  // A plain store holds what harvests write: whole numbers, none negative,
  // a few so large that two of them cross 2^40.
  explicit RandomStore(uint64_t seed, bool plain = false) : random_(seed), plain_(plain) {}

  uint64_t Below(uint64_t n) { return random_() % n; }

  Real6 Value() {
    if (plain_) {
      switch (Below(8)) {
        case 0:
          return Real6();
        case 1:
          return Real6::FromInteger((kTwoTo40 >> 2) + static_cast<int64_t>(Below(kTwoTo40 >> 2)));
        default:
          return Real6::FromInteger(static_cast<int64_t>(Below(100000)));
      }
    }
    const bool negative = Below(4) == 0;
    switch (Below(12)) {
      case 0:
        return Real6();
      case 1:
      case 2:
        return Real6::FromInteger(static_cast<int64_t>(Below(100000)));
      case 3:  // whole numbers just below 2^40: two of them cross it
        return Real6::FromInteger((negative ? -1 : 1) *
                                  (kTwoTo40 - 1 - static_cast<int64_t>(Below(1000))));
      case 4:  // whole numbers above 2^40, rounded to 40 bits
        return Real6::FromInteger(kTwoTo40 + static_cast<int64_t>(Below(int64_t{1} << 45)));
      case 5:  // fractions of every size below 2^39
        return Real6::FromParts(negative, 100 + static_cast<int>(Below(68)),
                                (uint64_t{1} << 39) | Below(uint64_t{1} << 39));
      case 6:  // around 2^53
        return Real6::FromParts(negative, 178 + static_cast<int>(Below(6)),
                                (uint64_t{1} << 39) | Below(uint64_t{1} << 39));
      case 7:  // the top of the range, where sums saturate
        return Real6::FromParts(negative, 250 + static_cast<int>(Below(6)),
                                (uint64_t{1} << 40) - 1 - Below(4));
      case 8: {  // any six bytes, a zero with stray bits among them
        uint8_t bytes[6];
        for (uint8_t& b : bytes) b = static_cast<uint8_t>(Below(256));
        if (Below(4) == 0) bytes[0] = 0;
        return Real6::FromBytes(bytes);
      }
      case 9:
        return Real6::FromInteger(-static_cast<int64_t>(Below(100000)));
      default:  // a whole number that a fraction turns back into one
        return Real6::FromParts(false, 168 - static_cast<int>(Below(3)),
                                (uint64_t{1} << 39) | (Below(uint64_t{1} << 37) << 2));
    }
  }

  int32_t Seconds() {
    if (Below(20) == 0) return static_cast<int32_t>(random_());
    return static_cast<int32_t>(Below(4000));
  }

  NodeAddress Address() {
    // A small pool, so that systems recur across days.
    const auto n = static_cast<uint16_t>(Below(40));
    return {static_cast<uint8_t>(1 + n % 3), static_cast<uint16_t>(100 + n % 5),
            static_cast<uint16_t>(n / 5), static_cast<uint16_t>(n % 4 == 0 ? 1 : 0)};
  }

  // Writes the year's index and day data: a few stored days, each in
  // address order, now and then out of order or with a system twice, now
  // and then an entry that names no record.
  void WriteYear(MemoryFileSystem& fs, int year) {
    YearIndex index;
    std::string data;
    int64_t records = 0;
    const int days = 1 + static_cast<int>(Below(25));
    for (int d = 0; d < days; ++d) {
      const int month = 1 + static_cast<int>(Below(12));
      const int day = 1 + static_cast<int>(Below(31));
      if (Below(15) == 0) {
        index.At(month, day) = {static_cast<int32_t>(records + 2),
                                static_cast<int32_t>(records + 1)};
        continue;
      }
      std::vector<DayRecord> day_records;
      const int count = 1 + static_cast<int>(Below(12));
      for (int i = 0; i < count; ++i) {
        day_records.push_back({Address(), Value(), Value(), Seconds(), Seconds()});
      }
      if (Below(5) != 0) {
        std::stable_sort(
            day_records.begin(), day_records.end(),
            [](const DayRecord& a, const DayRecord& b) { return a.address < b.address; });
      }
      for (const DayRecord& r : day_records) {
        uint8_t bytes[kDayRecordSize];
        r.Encode(bytes);
        data.append(reinterpret_cast<const char*>(bytes), kDayRecordSize);
      }
      index.At(month, day) = {static_cast<int32_t>(records + 1),
                              static_cast<int32_t>(records + count)};
      records += count;
    }
    uint8_t bytes[kYearIndexSize];
    index.Encode(bytes);
    fs.WriteFile(YearFileName(year, kIndexExtension),
                 std::string(reinterpret_cast<const char*>(bytes), kYearIndexSize));
    fs.WriteFile(YearFileName(year, kHarvestDataExtension), data);
  }

  DateTriple Date(const std::vector<int>& years) {
    return {static_cast<uint16_t>(1 + Below(12)),
            static_cast<uint16_t>(1 + Below(Below(8) ? 31 : 40)),
            static_cast<uint16_t>(years[Below(years.size())])};
  }

 private:
  std::mt19937_64 random_;
  bool plain_;
};

// The systems of the reference merge that pass the lists, in address order.
std::vector<SystemTotals> PassingSystems(const SystemList& list, const AddressFilters& filters) {
  std::vector<SystemTotals> passing;
  for (const SystemTotals& s : list) {
    if (PassesAddressFilters(s.address, filters)) passing.push_back(s);
  }
  return passing;
}

// Every system's sums equal by value, also where the text cuts them.
void ExpectSameSystems(const std::vector<SystemTotals>& actual,
                       const std::vector<SystemTotals>& expected, const std::string& context) {
  ASSERT_EQ(actual.size(), expected.size()) << context;
  for (size_t i = 0; i < expected.size(); ++i) {
    const SystemTotals& a = actual[i];
    const SystemTotals& b = expected[i];
    EXPECT_EQ(a.address, b.address) << context;
    EXPECT_EQ(CompareReal6(a.bytesSent, b.bytesSent), 0) << context;
    EXPECT_EQ(CompareReal6(a.bytesReceived, b.bytesReceived), 0) << context;
    EXPECT_EQ(a.sendSeconds, b.sendSeconds) << context;
    EXPECT_EQ(a.receiveSeconds, b.receiveSeconds) << context;
  }
}

// Figures made up from each record's year and number, some of them not
// known: two walks of a range must sum the same ones whichever way they go.
class HashedLinkSource : public LinkFigureSource {
 public:
  void BeginYear(int fileYear) override { year_ = fileYear; }
  void Read(int64_t first, size_t count, LinkFigures* out) override {
    for (size_t i = 0; i < count; ++i) {
      const uint64_t h =
          (static_cast<uint64_t>(year_) * 1000003 + static_cast<uint64_t>(first) + i) *
          0x9E3779B97F4A7C15u;
      LinkFigures f;
      f.known = static_cast<uint8_t>(h >> 60);
      f.contacts = static_cast<uint32_t>(h >> 8 & 7);
      f.sessionsInOk = static_cast<uint32_t>(h >> 12 & 3);
      f.sessionsOutFailed = static_cast<uint32_t>(h >> 16 & 3);
      f.failedTimedOut = f.sessionsOutFailed;
      f.filesReceived = static_cast<uint32_t>(h >> 20 & 15);
      f.secondsOnline = static_cast<uint32_t>(h >> 24 & 0xFFFF);
      out[i] = f;
    }
  }
  void EndYear() override {}
  static LinkSourceMaker Maker() {
    return [] { return std::make_unique<HashedLinkSource>(); };
  }

 private:
  int year_ = 0;
};

// Takes rows and drops them: a merge that makes rows walks the range in one go.
class DroppedRows : public DayRowSink {
 public:
  void Row(const DayRow&) override {}
};

struct Outcome {
  std::string file;
  std::vector<std::string> screen;
};

Outcome Report(MemoryFileSystem& fs, Settings settings, const AddressFilters& filters,
               bool reference, const std::string& name) {
  RecordingConsole console;
  FixedClock clock({2024, 6, 1});
  Platform platform{fs, console, clock};
  settings.reportFile = name;
  if (reference) {
    reference::RunReport(platform, settings, filters);
  } else {
    RunReport(platform, settings, filters);
  }
  const std::string* file = fs.Find(name);
  return {file ? *file : "(none)", console.lines};
}

TEST(MergeReferenceTest, RandomStoresReportExactlyAsTheRecordByRecordMerge) {
  int reports = 0;
  int crossedWholeNumbers = 0;
  for (uint64_t seed = 1; seed <= 400; ++seed) {
    RandomStore store(seed);
    MemoryFileSystem fs;
    // Years around the century, one of them sometimes missing.
    std::vector<int> years = {97, 98, 99, 0, 1};
    for (const int year : years) {
      if (store.Below(5) != 0) store.WriteYear(fs, year);
    }
    fs.WriteFile("X.LST", "1:ALL 2:101/ALL 3:102/1\r\n");
    fs.WriteFile("I.LST", "1:100/ALL 2:103/2.1\r\n");
    for (int range = 0; range < 6; ++range) {
      Settings settings;
      settings.startDate = store.Date(years);
      settings.endDate = store.Date(years);
      settings.screen = store.Below(2) ? "YES" : "NO";
      settings.separateTimes = store.Below(2) ? "YES" : "NO";
      if (store.Below(3) == 0) settings.exclusiveListFile = "X.LST";
      if (store.Below(3) == 0) settings.ignoreListFile = "I.LST";
      AddressFilters filters;
      LoadAddressFilters(fs, settings, filters);
      const std::string context = "seed " + std::to_string(seed) + ", " +
                                  DateText(settings.startDate) + " to " +
                                  DateText(settings.endDate);

      const Outcome expected = Report(fs, settings, filters, true, "ref.txt");
      const Outcome actual = Report(fs, settings, filters, false, "new.txt");
      EXPECT_EQ(actual.file, expected.file) << context;
      EXPECT_EQ(actual.screen, expected.screen) << context;
      reports += expected.file != "(none)";

      // Every system's sums equal by value, also where the text cuts them.
      Settings settled = settings;
      SystemList list;
      RecordingConsole console;
      FixedClock clock({2024, 6, 1});
      Platform platform{fs, console, clock};
      if (!reference::MergeRange(platform, settled, list)) continue;
      const std::vector<SystemTotals> passing = PassingSystems(list, filters);
      DroppedRows rows;
      for (DayRowSink* sink :
           {static_cast<DayRowSink*>(nullptr), static_cast<DayRowSink*>(&rows)}) {
        const ReportModel model =
            BuildReportModel(fs, settled.startDate, settled.endDate, filters, sink);
        EXPECT_EQ(model.anyStored, !list.empty()) << context;
        ExpectSameSystems(model.systems, passing, context);
      }
      for (const SystemTotals& s : passing) crossedWholeNumbers += s.bytesSent.Exponent() > 168;
    }
  }
  // The random stores made reports, and sums past the whole numbers.
  EXPECT_GT(reports, 500);
  EXPECT_GT(crossedWholeNumbers, 100);
}

// The merge over a store no harvest could write: every record of the day a
// different case of the whole-number path, in one system, so that the
// integer sum must hand over to AddReal6 at exactly the right record.
TEST(MergeReferenceTest, OneSystemThroughEveryKindOfValue) {
  RandomStore store(99);
  for (int trial = 0; trial < 200; ++trial) {
    MemoryFileSystem fs;
    YearIndex index;
    std::string data;
    const int count = 1 + static_cast<int>(store.Below(60));
    for (int i = 0; i < count; ++i) {
      uint8_t bytes[kDayRecordSize];
      DayRecord{{1, 1, 1, 0}, store.Value(), store.Value(), 1, 1}.Encode(bytes);
      data.append(reinterpret_cast<const char*>(bytes), kDayRecordSize);
    }
    index.At(1, 1) = {1, count};
    uint8_t bytes[kYearIndexSize];
    index.Encode(bytes);
    fs.WriteFile("LMTRK97.IDX", std::string(reinterpret_cast<const char*>(bytes), kYearIndexSize));
    fs.WriteFile("LMTRK97.Dat", data);
    Settings settings;
    settings.startDate = {1, 1, 97};
    settings.endDate = {1, 1, 97};
    SystemList list;
    RecordingConsole console;
    FixedClock clock({2024, 6, 1});
    Platform platform{fs, console, clock};
    ASSERT_TRUE(reference::MergeRange(platform, settings, list));
    const ReportModel model = BuildReportModel(fs, settings.startDate, settings.endDate, {});
    ASSERT_EQ(model.systems.size(), 1u);
    EXPECT_EQ(CompareReal6(model.systems[0].bytesSent, list.head().bytesSent), 0) << trial;
    EXPECT_EQ(CompareReal6(model.systems[0].bytesReceived, list.head().bytesReceived), 0) << trial;
  }
}

// One system's bytes in two halves, where appending the second half's
// integer sum to the first's would be wrong or right by a hair: a sum that
// rises past 2^40 on the way and back (the 6-byte real rounds it there),
// one that ends just below or at 2^40, negative numbers, fractions.
TEST(MergeReferenceTest, HalvesAreAppendedOnlyWhereTheSumIsCertain) {
  struct Case {
    std::vector<Real6> firstHalf;
    std::vector<Real6> secondHalf;
    bool appended;
  };
  const auto whole = [](int64_t v) { return Real6::FromInteger(v); };
  const Case cases[] = {
      {{whole(kTwoTo40 - 1000)}, {whole(5001), whole(-5001)}, false},
      {{whole(kTwoTo40 - 1000)}, {whole(999)}, true},
      {{whole(kTwoTo40 - 1000)}, {whole(1000)}, false},
      {{whole(kTwoTo40 - 1000)}, {whole(600), whole(600)}, false},
      {{whole(-500)}, {whole(1000)}, true},
      {{whole(500)}, {whole(-1000), whole(1000)}, false},
      {{Real6::FromParts(false, 129, uint64_t{3} << 38)}, {whole(1)}, false},  // 1.5 first
      {{whole(100)}, {Real6::FromParts(false, 129, uint64_t{3} << 38)}, false},
      {{whole(100), whole(200)}, {whole(300), Real6(), whole(400)}, true},
  };
  for (const Case& c : cases) {
    MemoryFileSystem fs;
    YearIndex index;
    std::string data;
    const auto store = [&](int month, const std::vector<Real6>& values) {
      const int32_t first = static_cast<int32_t>(data.size() / kDayRecordSize) + 1;
      for (const Real6& v : values) {
        uint8_t bytes[kDayRecordSize];
        DayRecord{{1, 1, 1, 0}, v, whole(7), 1, 1}.Encode(bytes);
        data.append(reinterpret_cast<const char*>(bytes), kDayRecordSize);
      }
      index.At(month, 1) = {first, first + static_cast<int32_t>(values.size()) - 1};
    };
    store(1, c.firstHalf);
    store(2, c.secondHalf);
    uint8_t bytes[kYearIndexSize];
    index.Encode(bytes);
    fs.WriteFile("LMTRK97.IDX", std::string(reinterpret_cast<const char*>(bytes), kYearIndexSize));
    fs.WriteFile("LMTRK97.Dat", data);
    Settings settings;
    settings.startDate = {1, 1, 97};
    settings.endDate = {12, 31, 97};
    SystemList list;
    RecordingConsole console;
    FixedClock clock({2024, 6, 1});
    Platform platform{fs, console, clock};
    ASSERT_TRUE(reference::MergeRange(platform, settings, list));
    bool redone = false;
    const ReportModel model = BuildReportModelInTwoHalves(fs, settings.startDate, settings.endDate,
                                                          {}, {2, 1, 97}, &redone);
    const std::string context =
        ExactDecimalText(c.firstHalf[0]) + " then " + ExactDecimalText(c.secondHalf[0]);
    EXPECT_EQ(redone, !c.appended) << context;
    ExpectSameSystems(model.systems, PassingSystems(list, {}), context);
  }
}

// A range merged in two halves at once, cut anywhere: the same systems as
// the record-by-record merge and the same chart as one walk, whether the
// halves' sums could be put together or the first merge walked on over the
// second half. Plain stores mostly put them together; the others, with
// fractions and negative numbers, mostly walk on.
TEST(MergeReferenceTest, TwoHalvesMergeExactlyAsOneWalk) {
  int appended = 0;
  int redoneCount = 0;
  for (uint64_t seed = 1; seed <= 300; ++seed) {
    RandomStore store(seed, seed % 3 != 0);
    MemoryFileSystem fs;
    std::vector<int> years = {97, 98, 99, 0, 1};
    for (const int year : years) {
      if (store.Below(5) != 0) store.WriteYear(fs, year);
    }
    fs.WriteFile("X.LST", "1:ALL 2:101/ALL 3:102/1\r\n");
    for (int range = 0; range < 6; ++range) {
      Settings settings;
      settings.startDate = store.Date(years);
      settings.endDate = store.Date(years);
      if (store.Below(3) == 0) settings.exclusiveListFile = "X.LST";
      AddressFilters filters;
      LoadAddressFilters(fs, settings, filters);
      SystemList list;
      RecordingConsole console;
      FixedClock clock({2024, 6, 1});
      Platform platform{fs, console, clock};
      if (!reference::MergeRange(platform, settings, list)) continue;
      const DateTriple& start = settings.startDate;
      const DateTriple& end = settings.endDate;
      if (!YearIndex::InRange(start.month, start.day) || !YearIndex::InRange(end.month, end.day)) {
        continue;
      }
      const int64_t first = WalkPositionNumber(start);
      const int64_t last = WalkPositionNumber(end);
      if (first == last) continue;
      // Right after the start, at the end, or anywhere between.
      const int64_t cut = store.Below(4) == 0 ? first + 1 + store.Below(2) * (last - first - 1)
                                              : first + 1 + store.Below(last - first);
      const DateTriple secondHalf = WalkPositionOfNumber(cut);
      const std::string context = "seed " + std::to_string(seed) + ", " + DateText(start) + " to " +
                                  DateText(end) + " cut at " + DateText(secondHalf);

      bool redone = false;
      const ReportModel halves = BuildReportModelInTwoHalves(fs, start, end, filters, secondHalf,
                                                             &redone, HashedLinkSource::Maker());
      DroppedRows rows;
      const ReportModel oneWalk =
          BuildReportModel(fs, start, end, filters, &rows, HashedLinkSource::Maker());
      redoneCount += redone;
      appended += !redone;
      EXPECT_EQ(halves.anyStored, !list.empty()) << context;
      ExpectSameSystems(halves.systems, PassingSystems(list, filters), context);
      EXPECT_EQ(halves.totals.systems, oneWalk.totals.systems) << context;
      EXPECT_EQ(CompareReal6(halves.totals.bytesSent, oneWalk.totals.bytesSent), 0) << context;
      EXPECT_EQ(halves.totals.sendSeconds, oneWalk.totals.sendSeconds) << context;
      ASSERT_EQ(halves.links.size(), oneWalk.links.size()) << context;
      for (size_t i = 0; i < halves.links.size(); ++i) {
        EXPECT_EQ(halves.links[i].sums, oneWalk.links[i].sums) << context << i;
        EXPECT_EQ(halves.links[i].lastSeen, oneWalk.links[i].lastSeen) << context << i;
      }
      EXPECT_EQ(halves.linkTotals, oneWalk.linkTotals) << context;
      const std::vector<TrafficPoint>& points = halves.series.points();
      ASSERT_EQ(points.size(), oneWalk.series.points().size()) << context;
      for (size_t i = 0; i < points.size(); ++i) {
        const TrafficPoint& a = points[i];
        const TrafficPoint& b = oneWalk.series.points()[i];
        EXPECT_EQ(a.first, b.first) << context;
        EXPECT_EQ(CompareReal6(a.bytesSent.Value(), b.bytesSent.Value()), 0) << context << i;
        EXPECT_EQ(CompareReal6(a.bytesReceived.Value(), b.bytesReceived.Value()), 0)
            << context << i;
        EXPECT_EQ(a.links, b.links) << context << i;
      }
      ASSERT_EQ(halves.days.size(), oneWalk.days.size()) << context;
      for (size_t i = 0; i < halves.days.size(); ++i) {
        const DayTotals& a = halves.days[i];
        const DayTotals& b = oneWalk.days[i];
        EXPECT_EQ(a.date, b.date) << context << i;
        EXPECT_EQ(CompareReal6(a.bytesSent.Value(), b.bytesSent.Value()), 0) << context << i;
        EXPECT_EQ(CompareReal6(a.bytesReceived.Value(), b.bytesReceived.Value()), 0)
            << context << i;
        EXPECT_EQ(a.links, b.links) << context << i;
      }
    }
  }
  // Both ways of putting the halves together were taken, many times.
  EXPECT_GT(appended, 300);
  EXPECT_GT(redoneCount, 100);
}

}  // namespace
}  // namespace lumatrak
