#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "report/html_report.h"
#include "report/report_fixture.h"

namespace lumatrak {
namespace {

constexpr int64_t kMiB = int64_t{1} << 20;

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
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

TEST_F(HtmlTest, TheTextReportsFiguresInATableWithOneRowPerSystem) {
  StoreExample();
  const std::string page = Page({"1/5/97", "1/31/97"});
  EXPECT_NE(page.find("<title>Lumatrak - Reporting on 1/5/97 to 1/31/97</title>"),
            std::string::npos);
  const size_t systemsAt = page.find("id=\"systems\"");
  const std::string systems = page.substr(systemsAt, page.find("id=\"links\"") - systemsAt);
  EXPECT_EQ(Count(systems, "<tr><th scope=\"row\">"), 3u);  // two systems and the totals
  EXPECT_NE(page.find("<tr><th scope=\"row\">1:234/56.7</th><td>900b</td><td>60K</td>"
                      "<td>01:02</td></tr>"),
            std::string::npos);
  EXPECT_NE(page.find("<tr><th scope=\"row\">2:502/123</th><td>1.50M</td><td>2.00M</td>"
                      "<td>01:03:20</td></tr>"),
            std::string::npos);
  EXPECT_NE(page.find("<dt>Connect Time</dt><dd>01:04:22</dd>"), std::string::npos);
  EXPECT_NE(page.find("<dt>Data Received</dt><dd>2.05M</dd>"), std::string::npos);
  EXPECT_EQ(Count(page, "<svg"), 2u);
  EXPECT_EQ(Count(page, "<title id="), 2u);  // each chart has a title and a description
  EXPECT_EQ(Count(page, "<desc id="), 2u);
}

TEST_F(HtmlTest, SeparateTimesGiveTheirOwnColumns) {
  StoreExample();
  const std::string page = Page({"-T", "1/5/97", "1/31/97"});
  EXPECT_NE(page.find("<tr><th scope=\"row\">2:502/123</th><td>1.50M</td><td>01:15</td>"
                      "<td>2.00M</td><td>01:02:05</td></tr>"),
            std::string::npos);
  EXPECT_NE(page.find("<dt>Receive Time</dt><dd>01:03:04</dd>"), std::string::npos);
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

TEST_F(HtmlTest, NothingStoredGivesAPageThatSaysSo) {
  StoreExample();
  fs_.WriteFile("page.html", "an older page");
  const std::string page = Page({"3/1/97", "3/31/97"});
  EXPECT_NE(page.find("Nothing is stored for this range."), std::string::npos);
  EXPECT_EQ(page.find("<table"), std::string::npos);
  EXPECT_EQ(page.find("<svg"), std::string::npos);
  EXPECT_FALSE(fs_.Exists("rep.txt"));
}

TEST_F(HtmlTest, SystemsThatAllFailTheListsLeaveAnEmptyTable) {
  StoreExample();
  fs_.WriteFile("only.lst", "5:ALL\r\n");
  const std::string page = Page({"-Xonly.lst", "1/5/97", "1/31/97"});
  EXPECT_NE(page.find("No system of this range passes the address lists."), std::string::npos);
  EXPECT_NE(page.find("<dt>Systems Contacted</dt><dd>0</dd>"), std::string::npos);
  EXPECT_EQ(Count(page, "<tr><th scope=\"row\">"), 1u);  // the totals only
}

TEST_F(HtmlTest, WithoutTwoDatesNothingIsWritten) {
  StoreExample();
  Page({"1/5/97"});
  EXPECT_FALSE(fs_.Exists("page.html"));
}

TEST_F(HtmlTest, TheChartsUseTheReportsUnits) {
  StoreExample();
  const std::string page = Page({"1/5/97", "1/31/97"});
  // Axis labels in b, K or M, and a tooltip per day of the range.
  EXPECT_TRUE(std::regex_search(page, std::regex(">[0-9.]+M</text>")));
  EXPECT_NE(page.find("<title>1997-01-05: sent 768K, received 1.05M</title>"), std::string::npos);
  EXPECT_NE(page.find("<title>2:502/123: sent 1.50M, received 2.00M</title>"), std::string::npos);
  EXPECT_NE(page.find("<title>1997-01-06: sent 0b, received 0b</title>"), std::string::npos);
  EXPECT_EQ(Count(page, "<g><title>1997-01-"), 27u);  // a bar pair a day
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
  const std::string page = Page({"1/5/97", "1/5/97"});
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

}  // namespace
}  // namespace lumatrak
