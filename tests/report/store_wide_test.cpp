// The whole store's sums and the store-wide last day seen: every year in
// calendar order across the century, no address list, and the last day
// with traffic or an OK session.
#include "report/store_wide.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "report/calendar.h"
#include "report/fake_link_source.h"
#include "report/report_fixture.h"

namespace lumatrak {
namespace {

// Counts the years the walks begin, to see how much of the store was read.
class CountingLinkSource : public FakeLinkSource {
 public:
  CountingLinkSource(const Figures& figures, std::atomic<int>& years)
      : FakeLinkSource(figures), years_(years) {}
  void BeginYear(int fileYear) override {
    ++years_;
    FakeLinkSource::BeginYear(fileYear);
  }

 private:
  std::atomic<int>& years_;
};

class StoreWideTest : public ReportFixture {
 protected:
  LinkSourceMaker Maker() {
    return [this] { return std::make_unique<CountingLinkSource>(figures_, yearsRead_); };
  }

  const SystemTotals* Find(const StoreWideSums& sums, const char* address, size_t* index) {
    for (size_t i = 0; i < sums.systems.size(); ++i) {
      if (sums.systems[i].address == *ParseNodeAddress(address)) {
        *index = i;
        return &sums.systems[i];
      }
    }
    return nullptr;
  }

  // (file year, record number) -> figures
  FakeLinkSource::Figures figures_;
  std::atomic<int> yearsRead_ = 0;  // two halves walk at once
};

TEST_F(StoreWideTest, AnEmptyStoreHasNoSystemAndNoLastDay) {
  const StoreWideSums sums = SumWholeStore(fs_, Maker());
  EXPECT_TRUE(sums.systems.empty());
  EXPECT_FALSE(sums.lastStoredDay.valid());
  EXPECT_TRUE(StoreLastSeen(fs_, std::vector<NodeAddress>{{1, 1, 1, 0}}, Maker())[0].month == 0);
}

// 1970, 1999 and 2000 to 2068: the years' files in calendar order, not in
// the order of their two-digit numbers.
TEST_F(StoreWideTest, EveryYearIsSummedAndTheLatestIsTheCalendarsLast) {
  StoreDay("6/1/70", {System("1:1/1", 100, 1, 10, 2)});
  StoreDay("12/31/99", {System("1:1/1", 200, 3, 20, 4), System("2:2/2", 5, 0, 0, 0)});
  StoreDay("1/2/0", {System("1:1/1", 300, 5, 30, 6)});
  StoreDay("3/3/68", {System("2:2/2", 7, 0, 0, 0)});
  StoreDay("7/7/69", {System("3:3/3", 1, 0, 0, 0)});
  const StoreWideSums sums = SumWholeStore(fs_, Maker());
  ASSERT_EQ(sums.systems.size(), 3u);
  ASSERT_EQ(sums.links.size(), 3u);
  size_t i = 0;
  const SystemTotals* one = Find(sums, "1:1/1", &i);
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(CompareReal6(one->bytesSent, Real6::FromInteger(600)), 0);
  EXPECT_EQ(CompareReal6(one->bytesReceived, Real6::FromInteger(60)), 0);
  EXPECT_EQ(one->sendSeconds, 9);
  EXPECT_EQ(one->receiveSeconds, 12);
  EXPECT_EQ(sums.links[i].lastSeen, (DateTriple{1, 2, 100}));  // 2000, not 1999
  ASSERT_NE(Find(sums, "2:2/2", &i), nullptr);
  EXPECT_EQ(sums.links[i].lastSeen, (DateTriple{3, 3, 168}));
  ASSERT_NE(Find(sums, "3:3/3", &i), nullptr);
  EXPECT_EQ(sums.links[i].lastSeen, (DateTriple{7, 7, 69}));
  EXPECT_EQ(sums.lastStoredDay, (DateTriple{3, 3, 168}));
}

// The last stored day is the index's, with traffic or without; a system's
// last day seen needs traffic or an OK session.
TEST_F(StoreWideTest, LastSeenNeedsTrafficOrAnOkSession) {
  StoreDay("1/10/96", {System("1:1/1", 1), System("2:2/2", 1), System("3:3/3", 0)});
  // Records 4 to 6: no traffic at all; 1:1/1 had an OK session in, 2:2/2
  // only failed ones, 3:3/3 nothing told.
  StoreDay("1/11/96", {System("1:1/1"), System("2:2/2"), System("3:3/3")});
  figures_[{96, 4}] = BinkdDay(1, 0, 0, 0, 0, 0, 0, 0);
  figures_[{96, 5}] = BinkdDay(0, 3, 0, 2, 4, 0, 0, 0);
  const StoreWideSums sums = SumWholeStore(fs_, Maker());
  ASSERT_EQ(sums.systems.size(), 3u);
  EXPECT_EQ(sums.links[0].lastSeen, (DateTriple{1, 11, 96}));
  EXPECT_EQ(sums.links[1].lastSeen, (DateTriple{1, 10, 96}));
  EXPECT_FALSE(sums.links[2].lastSeen.valid());
  EXPECT_EQ(sums.links[1].sums.sessionsFailed(), 5u);
  EXPECT_EQ(sums.lastStoredDay, (DateTriple{1, 11, 96}));
}

TEST_F(StoreWideTest, LastSeenOfSomeAddressesAgreesWithTheWholeStore) {
  StoreDay("5/5/97", {System("1:1/1", 1), System("2:2/2", 1), System("4:4/4", 0)});
  StoreDay("5/5/98", {System("2:2/2", 1)});
  StoreDay("5/5/1", {System("1:1/1", 1), System("4:4/4", 0)});
  const std::vector<NodeAddress> asked = {{2, 2, 2, 0}, {9, 9, 9, 0}, {1, 1, 1, 0}, {4, 4, 4, 0}};
  const std::vector<DateTriple> seen = StoreLastSeen(fs_, asked, Maker());
  ASSERT_EQ(seen.size(), asked.size());
  EXPECT_EQ(seen[0], (DateTriple{5, 5, 98}));
  EXPECT_FALSE(seen[1].valid());  // not in the store
  EXPECT_EQ(seen[2], (DateTriple{5, 5, 101}));
  EXPECT_FALSE(seen[3].valid());  // stored, but never with traffic
  const StoreWideSums sums = SumWholeStore(fs_, Maker());
  for (size_t i = 0; i < sums.systems.size(); ++i) {
    const auto at = std::find(asked.begin(), asked.end(), sums.systems[i].address);
    ASSERT_NE(at, asked.end());
    EXPECT_EQ(sums.links[i].lastSeen, seen[at - asked.begin()]);
  }
}

TEST_F(StoreWideTest, LastSeenStopsOnceEveryAddressHasItsDay) {
  for (const char* date : {"1/1/95", "1/1/96", "1/1/97", "1/1/98"}) {
    StoreDay(date, {System("1:1/1", 1), System("2:2/2", 1)});
  }
  StoreDay("1/1/99", {System("1:1/1", 1)});
  EXPECT_EQ(StoreLastSeen(fs_, std::vector<NodeAddress>{{1, 1, 1, 0}}, Maker())[0],
            (DateTriple{1, 1, 99}));
  const int oneYear = yearsRead_.load();
  yearsRead_ = 0;
  EXPECT_EQ(StoreLastSeen(fs_, std::vector<NodeAddress>{{2, 2, 2, 0}}, Maker())[0],
            (DateTriple{1, 1, 98}));
  // A year's walk begins at least one year, two when it is halved; the
  // second address costs one year more, not the whole store.
  EXPECT_EQ(yearsRead_, 2 * oneYear);
}

}  // namespace
}  // namespace lumatrak

namespace lumatrak {
namespace {

// A range's systems get their last day from the whole store: after the
// range, in it, or before it, and "never" for one the store never saw so.
TEST_F(StoreWideTest, LastSeenOfARangeLooksAfterItThenBeforeIt) {
  StoreDay("6/1/93", {System("1:1/3", 10)});
  StoreDay("1/15/94", {System("1:1/5", 10)});
  StoreDay("3/5/94", {System("1:1/1", 10), System("1:1/3"), System("1:1/4"), System("1:1/5"),
                      System("1:1/6", 10)});
  StoreDay("3/10/94", {System("1:1/2", 10)});
  StoreDay("4/20/94", {System("1:1/6", 10)});
  StoreDay("2/1/95", {System("1:1/1", 0, 0, 10)});
  const struct {
    DateTriple start;
    DateTriple end;
  } ranges[] = {{{3, 1, 94}, {3, 31, 94}},
                // an end off the calendar reads on to December 31
                {{3, 1, 94}, {3, 32, 94}}};
  for (const auto& range : ranges) {
    const ReportModel model = BuildReportModel(fs_, range.start, range.end, {}, nullptr, Maker());
    std::vector<NodeAddress> addresses;
    std::vector<DateTriple> inRange;
    for (size_t i = 0; i < model.systems.size(); ++i) {
      addresses.push_back(model.systems[i].address);
      inRange.push_back(model.links[i].lastSeen);
    }
    const std::vector<DateTriple> seen =
        StoreLastSeenOfRange(fs_, addresses, inRange, range.start, range.end, Maker());
    std::string text;
    for (size_t i = 0; i < seen.size(); ++i) {
      text += FormatNodeAddress(addresses[i]) + " " +
              (seen[i].valid() ? IsoDateText(seen[i]) : std::string("never")) + "\n";
    }
    EXPECT_EQ(text,
              "1:1/1 1995-02-01\n"  // after the range, in a later year
              "1:1/2 1994-03-10\n"  // in the range only
              "1:1/3 1993-06-01\n"  // before the range, in an earlier year
              "1:1/4 never\n"
              "1:1/5 1994-01-15\n"   // before the range, in its year
              "1:1/6 1994-04-20\n")  // after the range, in its year
        << range.start.year;
  }
  EXPECT_EQ(IsoDateText(StoreLastStoredDay(fs_)), "1995-02-01");
}

}  // namespace
}  // namespace lumatrak
