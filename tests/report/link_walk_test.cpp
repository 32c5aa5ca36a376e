// The link figures on their way from the walk to the model: per system,
// per day of the series and per CSV row, with days that do not know them
// left out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/fake_link_source.h"
#include "report/report_fixture.h"
#include "report/report_model.h"

namespace lumatrak {
namespace {

class LinkWalkTest : public ReportFixture {
 protected:
  // Day data records of 97, in the order stored: 1 and 2 on 1/5, 3 on 1/6
  // (a day stored before figures were kept), 4 and 5 on 1/7.
  void SetUp() override {
    StoreDay("1/5/97", {System("1:1/1", 100, 1), System("1:1/2", 5, 1)});
    StoreDay("1/6/97", {System("1:1/1", 7, 1)});
    StoreDay("1/7/97", {System("1:1/1"), System("1:1/2")});
    figures_[{97, 1}] = BinkdDay(1, 1, 2, 0, 1, 3, 4, 100);
    figures_[{97, 2}] = ClassicDay(2, 1, 1);
    LinkFigures failedOnly = BinkdDay(0, 2, 0, 1, 0, 0, 0, 10);
    failedOnly.failedOther = 0;
    failedOnly.failedPassword = 2;
    failedOnly.failedTimedOut = 1;
    figures_[{97, 4}] = failedOnly;
    figures_[{97, 5}] = ClassicDay(1, 0, 0);
  }

  ReportModel Build(const AddressFilters& filters = {}, DayRowSink* rows = nullptr) {
    return BuildReportModel(fs_, {1, 1, 97}, {1, 31, 97}, filters, rows,
                            FakeLinkSource::Maker(figures_));
  }

  FakeLinkSource::Figures figures_;
};

TEST_F(LinkWalkTest, EachSystemSumsTheGroupsItsDaysKnow) {
  const ReportModel model = Build();
  ASSERT_TRUE(model.linksRead);
  ASSERT_EQ(model.links.size(), 2u);

  const LinkSums& binkd = model.links[0].sums;
  EXPECT_EQ(binkd.known, LinkFigures::kAll);
  EXPECT_EQ(binkd.sessionsInOk, 1u);
  EXPECT_EQ(binkd.sessionsInFailed, 3u);
  EXPECT_EQ(binkd.sessionsOutOk, 2u);
  EXPECT_EQ(binkd.sessionsOutFailed, 1u);
  EXPECT_EQ(binkd.callsUnanswered, 1u);
  EXPECT_EQ(binkd.filesSent, 3u);
  EXPECT_EQ(binkd.filesReceived, 4u);
  EXPECT_EQ(binkd.secondsOnline, 110u);
  EXPECT_EQ(binkd.failedOther, 1u);
  EXPECT_EQ(binkd.failedPassword, 2u);
  EXPECT_EQ(binkd.failedTimedOut, 1u);

  // The classic log's system knows contacts and files, not its sessions.
  const LinkSums& classic = model.links[1].sums;
  EXPECT_EQ(classic.known, LinkFigures::kContacts | LinkFigures::kFiles);
  EXPECT_EQ(classic.contacts, 3u);
  EXPECT_EQ(classic.filesSent, 1u);
  EXPECT_FALSE(classic.Knows(LinkFigures::kSessions));

  LinkSums both = binkd;
  both.Add(classic);
  EXPECT_EQ(model.linkTotals, both);
}

TEST_F(LinkWalkTest, LastSeenIsTheLastDayWithTrafficOrASessionThatEndedOk) {
  const ReportModel model = Build();
  // 1:1/1 only failed on 1/7; its traffic of 1/6 counts, though that day
  // knows no figures.
  EXPECT_EQ(model.links[0].lastSeen, (DateTriple{1, 6, 97}));
  // 1:1/2's contact of 1/7 moved nothing.
  EXPECT_EQ(model.links[1].lastSeen, (DateTriple{1, 5, 97}));
}

TEST_F(LinkWalkTest, TheSeriesCarriesTheDaysFiguresOfThePassingSystems) {
  fs_.WriteFile("x.lst", "1:1/1\r\n");
  Settings settings;
  settings.exclusiveListFile = "x.lst";
  AddressFilters filters;
  LoadAddressFilters(fs_, settings, filters);
  const ReportModel model = Build(filters);
  const std::vector<TrafficPoint>& points = model.series.points();
  ASSERT_EQ(points.size(), 31u);
  EXPECT_EQ(points[4].links.sessionsOutOk, 2u);  // 1/5
  EXPECT_EQ(points[4].links.contacts, 4u);       // without 1:1/2's two
  EXPECT_EQ(points[5].links.known, 0);           // 1/6 knows nothing
  EXPECT_EQ(points[6].links.failedPassword, 2u);
  EXPECT_EQ(model.linkTotals.contacts, 7u);
}

TEST_F(LinkWalkTest, EachRowCarriesItsOwnDaysFigures) {
  struct Rows : DayRowSink {
    void Row(const DayRow& row) override {
      ASSERT_NE(row.links, nullptr);
      seen.push_back(*row.links);
    }
    std::vector<LinkFigures> seen;
  } rows;
  Build({}, &rows);
  ASSERT_EQ(rows.seen.size(), 5u);
  EXPECT_EQ(rows.seen[0], figures_[(std::pair{97, int64_t{1}})]);
  EXPECT_EQ(rows.seen[1], figures_[(std::pair{97, int64_t{2}})]);
  EXPECT_EQ(rows.seen[2], LinkFigures());
  EXPECT_EQ(rows.seen[3], figures_[(std::pair{97, int64_t{4}})]);
}

TEST_F(LinkWalkTest, WithoutASourceNoFigureIsRead) {
  struct Rows : DayRowSink {
    void Row(const DayRow& row) override { EXPECT_EQ(row.links, nullptr); }
  } rows;
  const ReportModel model = BuildReportModel(fs_, {1, 1, 97}, {1, 31, 97}, {}, &rows);
  EXPECT_FALSE(model.linksRead);
  EXPECT_TRUE(model.links.empty());
}

}  // namespace
}  // namespace lumatrak
