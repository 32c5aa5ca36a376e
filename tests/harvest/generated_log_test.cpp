/*
 * Harvests logs whose right result is known, because the generator returns the totals and request
 * entries of each day along with its text. The first test compares every stored day and the whole
 * request file with those figures; the second compares the files left by one run with those left
 * by a run after each day.
 */
#include <map>
#include <set>

#include "harvest/harvest_fixture.h"
#include "log_generator.h"

namespace lumatrak::testing {
namespace {

// A generated log states what every day must store; weeks of it across a
// year end, with requests, aborted transfers and noise, must come out so.
class GeneratedLogTest : public HarvestTest {
 protected:
  static LogGeneratorOptions Options() {
    LogGeneratorOptions options;
    options.seed = 7;
    // The options take the full year, while the generated days carry 93 and 94, as the stored
    // files do.
    options.firstDay = {1993, 12, 20};
    options.systemCount = 40;
    options.sessionsPerDay = 30;
    return options;
  }

  // Goes through a DayRecord so that expected and stored figures are formatted by the same code.
  // The base is named in the last call because this overload hides those of HarvestTest.
  static std::string Describe(const NodeAddress& a, const ExpectedTotals& t) {
    DayRecord record;
    record.address = a;
    record.bytesSent = Real6::FromInteger(t.bytesSent);
    record.bytesReceived = Real6::FromInteger(t.bytesReceived);
    record.sendSeconds = static_cast<int32_t>(t.sendSeconds);
    record.receiveSeconds = static_cast<int32_t>(t.receiveSeconds);
    return HarvestTest::Describe(record);
  }
};

TEST_F(GeneratedLogTest, EveryDayIsStoredAsGenerated) {
  LogGenerator generator(Options());
  std::string log;
  std::vector<GeneratedDay> days;
  for (int i = 0; i < 30; ++i) days.push_back(generator.AppendDay(&log));
  fs_.WriteFile("MQ.LOG", log);
  Harvest();

  std::string requests;
  int systems = 0;
  for (const GeneratedDay& day : days) {
    std::vector<std::string> expected;
    // The lists are compared in order, so the generator's systems must come in the order in which
    // the harvest stores them.
    for (const auto& [address, totals] : day.systems) expected.push_back(Describe(address, totals));
    EXPECT_EQ(DayRecords(day.date.year, day.date.month, day.date.day), expected)
        << day.date.month << "/" << day.date.day << "/" << day.date.year;
    for (const std::string& entry : day.requestEntries) requests += entry + "\r\n";
    systems += static_cast<int>(day.systems.size());
  }
  EXPECT_EQ(Requests(), requests);
  // The log reaches across the year end and holds enough to mean something.
  EXPECT_EQ(days.front().date.year, 93);
  EXPECT_EQ(days.back().date.year, 94);
  EXPECT_GT(systems, 300);
  EXPECT_FALSE(requests.empty());
}

TEST_F(GeneratedLogTest, HarvestingDayByDayStoresWhatOneRunStores) {
  LogGenerator generator(Options());
  std::vector<std::string> days(15);
  for (std::string& day : days) generator.AppendDay(&day);

  MemoryFileSystem whole;
  std::string log;
  for (const std::string& day : days) log += day;
  whole.WriteFile("MQ.LOG", log);
  Platform once{whole, console_, clock_};
  HarvestLog(once, settings_);

  MemoryFileSystem growing;
  Platform daily{growing, console_, clock_};
  log.clear();
  for (const std::string& day : days) {
    log += day;
    growing.WriteFile("MQ.LOG", log);
    // Each run meets all earlier days again and must skip them by the index, or their records and
    // requests would be stored twice.
    HarvestLog(daily, settings_);
  }

  ASSERT_EQ(whole.Names(), growing.Names());
  EXPECT_GT(whole.Names().size(), 4u);
  for (const std::string& name : whole.Names()) {
    EXPECT_EQ(whole.Read(name), growing.Read(name)) << name;
  }
}

}  // namespace
}  // namespace lumatrak::testing
