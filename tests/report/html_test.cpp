#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "report/html_report.h"
#include "report/report_fixture.h"

namespace lumatrak {
namespace {

constexpr int64_t kMiB = int64_t{1} << 20;
constexpr int64_t kTiB = kMiB << 20;

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The part of the page from the element with this id to the next section.
std::string Section(const std::string& page, const std::string& id) {
  const size_t from = page.find("id=\"" + id + "\"");
  if (from == std::string::npos) return "";
  return page.substr(from, page.find("</section>", from) - from);
}

class HtmlTest : public ReportFixture {
 protected:
  void StoreExample() {
    StoreDay("1/5/97", {System("1:234/56.7", 900, 3, 60 * 1024, 59),
                        System("2:502/123", kMiB * 3 / 4, 40, kMiB, 3000)});
    StoreDay("1/31/97", {System("2:502/123", kMiB * 3 / 4, 35, kMiB, 725)});
  }

  std::string Page(const std::vector<std::string>& args) {
    std::vector<std::string> all = {"--html=page.html", "-S-"};
    all.insert(all.end(), args.begin(), args.end());
    Report(all);
    return fs_.Read("page.html");
  }
};

TEST_F(HtmlTest, SystemsTableBusiestFirstInScaledUnits) {
  StoreExample();
  const std::string page = Page({"1/5/97", "1/31/97"});
  const std::string systems = Section(page, "systems");
  EXPECT_EQ(Count(systems, "<tr><th scope=\"row\">"), 3u);  // two systems and the totals
  // Address order would put 1:234/56.7 first.
  EXPECT_LT(systems.find("2:502/123"), systems.find("1:234/56.7"));
  EXPECT_NE(systems.find("<tr><th scope=\"row\">1:234/56.7</th><td>900 b</td><td>60.00 K</td>"
                         "<td>00:01:02</td></tr>"),
            std::string::npos)
      << systems;
  EXPECT_NE(systems.find("<tr><th scope=\"row\">2:502/123</th><td>1.50 M</td><td>2.00 M</td>"
                         "<td>01:03:20</td></tr>"),
            std::string::npos)
      << systems;
  // No link figures were stored: no session columns.
  EXPECT_EQ(systems.find("Sessions OK"), std::string::npos);
  EXPECT_NE(page.find("<dt>Connect Time</dt><dd>01:04:22</dd>"), std::string::npos);
  EXPECT_NE(page.find("<dt>Data Received</dt><dd>2.05 M</dd>"), std::string::npos);
  EXPECT_EQ(Count(page, "<svg"), 2u);
  EXPECT_EQ(Count(page, "<title id="), 2u);  // each chart has a title and a description
  EXPECT_EQ(Count(page, "<desc id="), 2u);
  EXPECT_EQ(Count(page, "1 K = 1,024 bytes"), 1u);  // the units are said once
}

TEST_F(HtmlTest, SeparateTimesGiveTheirOwnColumns) {
  StoreExample();
  const std::string page = Page({"-T", "1/5/97", "1/31/97"});
  EXPECT_NE(page.find("<tr><th scope=\"row\">2:502/123</th><td>1.50 M</td><td>00:01:15</td>"
                      "<td>2.00 M</td><td>01:02:05</td></tr>"),
            std::string::npos);
  EXPECT_NE(page.find("<dt>Receive Time</dt><dd>01:03:04</dd>"), std::string::npos);
}

TEST_F(HtmlTest, TitleHeadingAndTimeOfMaking) {
  StoreExample();
  clock_.SetTimeOfDay(6, 40);
  struct Case {
    std::vector<std::string> args;
    const char* heading;  // as the page writes it, escaped
  };
  const Case cases[] = {
      {{"1/5/97", "1/31/97"}, "Lumatrak: 1997-01-05 to 1997-01-31"},
      {{"1/5/97", "1/5/97"}, "Lumatrak: 1997-01-05"},
      {{"--title=Hub <script>alert(1)</script> & Co, 2:5020/1", "1/5/97", "1/31/97"},
       "Hub &lt;script&gt;alert(1)&lt;/script&gt; &amp; Co, 2:5020/1: 1997-01-05 to 1997-01-31"},
  };
  for (const Case& c : cases) {
    const std::string page = Page(c.args);
    EXPECT_NE(page.find("<title>" + std::string(c.heading) + "</title>"), std::string::npos)
        << page.substr(0, 400);
    EXPECT_NE(page.find("<h1>" + std::string(c.heading) + "</h1>"), std::string::npos);
    EXPECT_NE(page.find("Made 1997-06-01 06:40"), std::string::npos);
    EXPECT_EQ(page.find("<script"), std::string::npos);
  }
}

TEST_F(HtmlTest, ThePageAsksForNothingOutsideItself) {
  StoreExample();
  const std::string page = Page({"1/5/97", "1/31/97"});
  for (const char* outside : {"http:", "https:", "//", "src=", "href=", "url(", "@import",
                              "<script", "<link", "<img", "<iframe", "xmlns"}) {
    EXPECT_EQ(page.find(outside), std::string::npos) << outside;
  }
  EXPECT_NE(page.find("content=\"default-src 'none'; style-src 'unsafe-inline'\""),
            std::string::npos);
}

// A colour written on a chart's element would stay the same in the dark
// scheme and in print; the charts take theirs from the style.
TEST_F(HtmlTest, ChartsTakeTheirColoursFromTheStyle) {
  StoreExample();
  const std::string page = Page({"1/5/97", "1/31/97"});
  const std::string body = page.substr(page.find("</style>"));
  EXPECT_FALSE(std::regex_search(body, std::regex("(fill|stroke)=\"#"))) << body;
  EXPECT_NE(page.find("@media (prefers-color-scheme: dark)"), std::string::npos);
}

TEST_F(HtmlTest, NothingStoredGivesAPageThatSaysSo) {
  StoreExample();
  fs_.WriteFile("page.html", "an older page");
  const std::string page = Page({"3/1/97", "3/31/97"});
  EXPECT_NE(page.find("Nothing is stored for this range."), std::string::npos);
  EXPECT_NE(page.find("<h1>Lumatrak: 1997-03-01 to 1997-03-31</h1>"), std::string::npos);
  EXPECT_EQ(page.find("<table"), std::string::npos);
  EXPECT_EQ(page.find("<svg"), std::string::npos);
  EXPECT_FALSE(fs_.Exists("rep.txt"));
}

TEST_F(HtmlTest, SystemsThatAllFailTheListsLeaveAnEmptyTable) {
  StoreExample();
  fs_.WriteFile("only.lst", "5:ALL\r\n");
  for (const char* end : {"1/31/97", "1/5/97"}) {
    const std::string page = Page({"-Xonly.lst", "1/5/97", end});
    EXPECT_NE(page.find("No system of this range passes the address lists."), std::string::npos);
    EXPECT_NE(page.find("<dt>Systems Contacted</dt><dd>0</dd>"), std::string::npos);
    EXPECT_EQ(Count(page, "<tr><th scope=\"row\">"), 1u);  // the totals only
  }
}

TEST_F(HtmlTest, WithoutTwoDatesNothingIsWritten) {
  StoreExample();
  Page({"1/5/97"});
  EXPECT_FALSE(fs_.Exists("page.html"));
}

TEST_F(HtmlTest, TheTrafficChartHasABarPairADayWithItsFiguresScaled) {
  StoreExample();
  const std::string page = Page({"1/5/97", "1/31/97"});
  EXPECT_TRUE(std::regex_search(page, std::regex(">[0-9.]+ M</text>")));
  EXPECT_NE(page.find("<title>1997-01-05: sent 768.87 K, received 1.05 M</title>"),
            std::string::npos);
  EXPECT_NE(page.find("<title>1997-01-06: sent 0 b, received 0 b</title>"), std::string::npos);
  EXPECT_EQ(Count(page, "<g><title>1997-01-"), 27u);
}

// Terabytes beside a few bytes: the axis says T, and the small system's
// bar says its bytes, not a zero of the big unit.
TEST_F(HtmlTest, LargeAndSmallFiguresBothRead) {
  StoreDay("1/5/97",
           {System("1:1/1", 3 * kTiB, 3600, kTiB / 2, 200000), System("1:1/2", 700, 1, 0, 0)});
  StoreDay("1/6/97", {System("1:1/1", 3 * kTiB, 3600, kTiB / 2, 200000)});
  const std::string page = Page({"1/5/97", "1/6/97"});
  EXPECT_NE(page.find("<dt>Data Sent</dt><dd>6.00 T</dd>"), std::string::npos);
  EXPECT_NE(page.find("<dt>Connect Time</dt><dd>4 d 17:06</dd>"), std::string::npos);
  EXPECT_TRUE(std::regex_search(page, std::regex(">[0-9.]+ T</text>")));
  const std::string top = Section(page, "top");
  EXPECT_NE(top.find(">700 b</text>"), std::string::npos) << top;
  EXPECT_EQ(top.find(">0 T</text></g>"), std::string::npos);
}

// Eleven systems, the one with the most traffic only receiving: the chart
// ranks by bytes sent and received together, and keeps the first ten. By
// sent bytes alone the receiver would be left out; by received bytes alone,
// the last of the others.
TEST_F(HtmlTest, MostTrafficShowsTheTenSystemsWithTheLargestTotal) {
  std::vector<SystemTotals> systems = {System("1:1/99", 0, 0, 50 * kMiB, 60)};
  for (int i = 1; i <= 10; ++i) {
    // Totals grow with i: i MiB sent, (11 - i) tenths of a MiB received.
    systems.push_back(
        System(("1:1/" + std::to_string(i)).c_str(), i * kMiB, 1, (11 - i) * kMiB / 10, 1));
  }
  StoreDay("1/5/97", systems);
  StoreDay("1/6/97", {System("1:1/1", 1)});
  const std::string page = Page({"1/5/97", "1/6/97"});
  const size_t from = page.find("<desc id=\"top-desc\">");
  ASSERT_NE(from, std::string::npos);
  const std::string desc = page.substr(from, page.find("</desc>", from) - from);
  std::vector<std::string> ranked;
  const std::regex system("([0-9]+:[0-9]+/[0-9]+): sent");
  for (auto it = std::sregex_iterator(desc.begin(), desc.end(), system);
       it != std::sregex_iterator(); ++it) {
    ranked.push_back((*it)[1]);
  }
  EXPECT_EQ(ranked, (std::vector<std::string>{"1:1/99", "1:1/10", "1:1/9", "1:1/8", "1:1/7",
                                              "1:1/6", "1:1/5", "1:1/4", "1:1/3", "1:1/2"}));
  EXPECT_NE(page.find("The 10 systems with the most traffic"), std::string::npos);
  EXPECT_EQ(Count(page, "<g><title>1:1/"), 10u);  // a bar per ranked system
}

// One day has no course to chart: its systems are charted instead, the
// busiest twenty and the rest as one bar.
TEST_F(HtmlTest, OneDayChartsItsSystems) {
  std::vector<SystemTotals> systems;
  for (int i = 1; i <= 23; ++i) {
    systems.push_back(System(("1:1/" + std::to_string(i)).c_str(), i * 1000, 1, i * 24, 1));
  }
  StoreDay("1/5/97", systems);
  const std::string page = Page({"1/5/97", "1/5/97"});
  EXPECT_EQ(Count(page, "<svg"), 1u);
  EXPECT_EQ(page.find("per day"), std::string::npos);
  const std::string day = Section(page, "traffic");
  EXPECT_NE(day.find("The 20 systems with the most traffic on 1997-01-05, and the 3 others"),
            std::string::npos);
  EXPECT_EQ(Count(day, "<g><title>1:1/"), 20u);
  EXPECT_LT(day.find("<g><title>1:1/23:"), day.find("<g><title>1:1/22:"));
  // 1:1/1 to 1:1/3 together: 6,000 bytes sent and 144 received.
  EXPECT_NE(day.find("<g><title>3 others: sent 5.85 K, received 144 b</title>"), std::string::npos)
      << day;
  EXPECT_EQ(day.find("class=\"cut\""), std::string::npos);
  // Others that outweigh the busiest: the scale stays the named systems',
  // the others' bar is cut at the edge and says its whole figure.
  std::vector<SystemTotals> even;
  for (int i = 1; i <= 60; ++i) even.push_back(System(("2:2/" + std::to_string(i)).c_str(), 1024));
  StoreDay("1/7/97", even);
  const std::string busy = Section(Page({"1/7/97", "1/7/97"}), "traffic");
  EXPECT_EQ(Count(busy, "class=\"cut\""), 1u);
  EXPECT_NE(busy.find(">40.00 K</text></g>"), std::string::npos) << busy;
  EXPECT_TRUE(std::regex_search(busy, std::regex(">1 K</text>")));  // the axis of 1 K bars
  // Few systems: each its own bar, no others.
  StoreDay("1/6/97", {System("1:1/1", 10), System("1:1/2", 20)});
  const std::string few = Section(Page({"1/6/97", "1/6/97"}), "traffic");
  EXPECT_EQ(Count(few, "<g><title>1:1/"), 2u);
  EXPECT_EQ(few.find("others"), std::string::npos);
}

TEST_F(HtmlTest, PeriodTablesWhereTheRangeHoldsMoreThanOne) {
  StoreDay("12/30/96", {System("1:1/1", 100, 1, 10, 1)});
  StoreDay("1/5/97", {System("1:1/1", 3000, 1), System("1:1/2", 0, 0, 5000, 1)});
  StoreDay("1/9/97", {System("1:1/1", 50)});
  StoreDay("2/2/97", {System("1:1/2", 2048)});
  const std::string all = Page({"12/1/96", "2/28/97"});
  const std::string years = Section(all, "years");
  EXPECT_EQ(Count(years, "<tr><th scope=\"row\">"), 2u) << years;
  EXPECT_NE(years.find("<th scope=\"row\">1996</th><td>100 b</td><td>10 b</td><td>110 b</td>"),
            std::string::npos)
      << years;
  EXPECT_NE(years.find("<th scope=\"row\">1997</th><td>4.97 K</td><td>4.88 K</td>"
                       "<td>9.86 K</td>"),
            std::string::npos)
      << years;
  const std::string months = Section(all, "months");
  EXPECT_EQ(Count(months, "<tr><th scope=\"row\">"), 3u);
  EXPECT_LT(months.find("1996-12"), months.find("1997-01"));
  EXPECT_LT(months.find("1997-01"), months.find("1997-02"));
  const std::string busiest = Section(all, "busiest");
  EXPECT_EQ(Count(busiest, "<tr><th scope=\"row\">"), 4u);
  EXPECT_LT(busiest.find("1997-01-05"), busiest.find("1997-02-02"));
  EXPECT_LT(busiest.find("1997-02-02"), busiest.find("1996-12-30"));

  // One month: no year or month table, the busiest days still.
  const std::string january = Page({"1/1/97", "1/31/97"});
  EXPECT_EQ(Section(january, "years"), "");
  EXPECT_EQ(Section(january, "months"), "");
  EXPECT_EQ(Count(Section(january, "busiest"), "<tr><th scope=\"row\">"), 2u);
  // One day: none.
  EXPECT_EQ(Section(Page({"1/5/97", "1/5/97"}), "busiest"), "");
}

}  // namespace
}  // namespace lumatrak
