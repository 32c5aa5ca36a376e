// The web page opened in a real browser (Debian's chromium, headless): it
// loads with no request leaving the file, its table has one row per reported
// system, and a screenshot is taken. Skipped, saying why, where chromium is
// not installed.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "e2e/outputs_e2e.h"
#include "support/bounded_run.h"

namespace lumatrak::testing {
namespace {

constexpr int kBrowserSeconds = 120;

std::string FindChromium() {
  for (const char* path : {"/usr/bin/chromium", "/usr/bin/chromium-browser"}) {
    if (FileExists(path)) return path;
  }
  return "";
}

size_t Count(const std::string& text, const std::regex& pattern) {
  return static_cast<size_t>(std::distance(std::sregex_iterator(text.begin(), text.end(), pattern),
                                           std::sregex_iterator()));
}

// A request the page itself makes carries the page's origin ("null" for a
// file) as its initiator in the network log; the browser's own background
// requests carry "not an origin".
const std::regex kPageRequest("\"initiator\":\"(?!not an origin)");

class BrowserTest : public OutputsE2eTest {
 protected:
  void SetUp() override {
    chromium_ = FindChromium();
    if (chromium_.empty()) {
      GTEST_SKIP() << "chromium is not installed: the page is not opened in a browser "
                      "(.ci/run installs Debian's chromium)";
    }
  }

  // Opens the page headless, every request sent to a proxy on a port where
  // nothing listens, and returns the browser's output; the network log goes
  // to net.json. `extra` is --dump-dom or --screenshot=FILE.
  RunResult Open(const std::string& page, const std::string& extra) {
    const std::string profile = Path("profile-" + std::to_string(++runs_));
    const std::vector<std::string> args = {"--headless",
                                           "--no-sandbox",
                                           "--disable-gpu",
                                           "--disable-quic",
                                           "--no-first-run",
                                           "--disable-background-networking",
                                           "--disable-component-update",
                                           "--disable-sync",
                                           "--user-data-dir=" + profile,
                                           "--proxy-server=http://127.0.0.1:9",
                                           "--log-net-log=" + Path("net.json"),
                                           "--net-log-capture-mode=Everything",
                                           "--hide-scrollbars",
                                           "--window-size=1100,1500",
                                           extra,
                                           "file://" + Path(page)};
    RunOptions options;
    options.directory = dir_.path();
    options.env["HOME"] = dir_.path();  // the browser's own files stay in the test's directory
    const BoundedResult r = RunBounded(chromium_, args, options, kBrowserSeconds);
    EXPECT_FALSE(r.timedOut) << "chromium took more than " << kBrowserSeconds << " s";
    EXPECT_EQ(r.run.exit_code, 0) << r.run.err;
    return r.run;
  }

  // The page's rendered document, with the network log checked for any
  // request the page made.
  std::string LoadedDom(const std::string& page) {
    const RunResult r = Open(page, "--dump-dom");
    const std::string log = Read("net.json");
    EXPECT_NE(log.find("\"events\""), std::string::npos) << "no network log";
    EXPECT_EQ(Count(log, kPageRequest), 0u) << "the page made a request";
    return r.out;
  }

  std::string Report(const std::vector<std::string>& range) {
    std::vector<std::string> args = {"--html=page.html", "-S-"};
    args.insert(args.end(), range.begin(), range.end());
    const RunResult r = Run(args);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return Read("page.html");
  }

  // The rows of the table of systems, not of the links table after it.
  static size_t SystemRows(const std::string& dom) {
    const std::string systems = dom.substr(0, dom.find("<h2 id=\"links\">"));
    return Count(systems, std::regex("<tr><th scope=\"row\">[0-9]+:[0-9]+/[0-9]+"));
  }

  std::string chromium_;
  int runs_ = 0;
};

// The check above would see a request: a page that asks for a style sheet
// and an image elsewhere shows up in the log.
TEST_F(BrowserTest, TheNetworkCheckSeesAPageThatMakesRequests) {
  Write("control.html",
        "<!DOCTYPE html><html><head><link rel=\"stylesheet\" href=\"http://127.0.0.1:9/s.css\">"
        "</head><body><img src=\"http://example.invalid/x.png\"></body></html>");
  Open("control.html", "--dump-dom");
  EXPECT_EQ(Count(Read("net.json"), kPageRequest), 2u);
}

TEST_F(BrowserTest, ExamplePageLoadsAloneShowsEverySystemAndIsPictured) {
  CopyExample();
  const std::string page = Report({"3/1/94", "3/31/94"});
  // The page names nothing but itself: no address of any other resource.
  EXPECT_EQ(Count(page, std::regex("(src|href)=|url\\(|https?:|@import")), 0u);
  const std::string dom = LoadedDom("page.html");
  EXPECT_EQ(SystemRows(dom), 4u) << dom;
  for (const char* system : {"1:234/56", "1:234/56.7", "2:502/123", "3:633/260"}) {
    EXPECT_NE(dom.find(std::string("<th scope=\"row\">") + system + "</th>"), std::string::npos)
        << system;
  }
  EXPECT_NE(dom.find("<dd>01:20:41</dd>"), std::string::npos);

  Open("page.html", "--screenshot=" + Path("page.png"));
  const std::string png = Read("page.png");
  ASSERT_GT(png.size(), 10000u);
  EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
}

TEST_F(BrowserTest, OneDayRangeChartsTheDaysSystems) {
  StoreExample();
  const std::string dom = (Report({"1/5/97", "1/5/97"}), LoadedDom("page.html"));
  EXPECT_EQ(SystemRows(dom), 2u) << dom;
  EXPECT_NE(dom.find("<title>2:502/123: sent 1.50 M, received 2.00 M</title>"), std::string::npos)
      << dom;
  EXPECT_NE(dom.find("<h1>Lumatrak: 1997-01-05</h1>"), std::string::npos);
}

TEST_F(BrowserTest, TenYearRangeShowsMonths) {
  StoreTenYears();
  const std::string dom = (Report({"1/1/90", "12/31/99"}), LoadedDom("page.html"));
  EXPECT_EQ(SystemRows(dom), 50u);
  EXPECT_NE(dom.find("per month"), std::string::npos);
  EXPECT_EQ(Count(dom, std::regex("<g><title>19[0-9][0-9]-[0-9][0-9]: sent")), 120u);
  // Marked on years, not on months.
  EXPECT_EQ(Count(dom, std::regex("text-anchor=\"middle\">19[0-9][0-9]-[0-9][0-9]<")), 0u);
  EXPECT_EQ(Count(dom, std::regex("text-anchor=\"middle\">19[0-9][0-9]<")), 10u);
  // Ten year rows, 120 month rows, ten busiest days.
  EXPECT_NE(dom.find("<h2 id=\"years\">"), std::string::npos);
  EXPECT_EQ(Count(dom, std::regex("<th scope=\"row\">19[0-9][0-9]-[0-9][0-9]</th>")), 120u);
}

TEST_F(BrowserTest, LinksTableAndFailedSessionsChart) {
  LinkFigures failing;
  failing.known = LinkFigures::kAll;
  failing.sessionsOutFailed = 3;
  failing.failedRefused = 2;
  failing.failedTimedOut = 1;
  failing.callsUnanswered = 1;
  LinkFigures fine = failing;
  fine.sessionsOutFailed = fine.failedRefused = fine.failedTimedOut = 0;
  fine.sessionsInOk = 2;
  fine.secondsOnline = 100;
  StoreDayWithFigures("1/5/97",
                      {{{1, 234, 56, 7}, Real6::FromInteger(900), Real6::FromInteger(100), 3, 4},
                       {{2, 502, 123, 0}, Real6(), Real6(), 0, 0}},
                      {fine, failing});
  const std::string dom = (Report({"1/1/97", "1/31/97"}), LoadedDom("page.html"));
  EXPECT_EQ(SystemRows(dom), 2u) << dom;
  // The link that never got through comes first.
  const size_t links = dom.find("<h2 id=\"links\">");
  ASSERT_NE(links, std::string::npos) << dom;
  EXPECT_LT(dom.find("<th scope=\"row\">2:502/123</th>", links),
            dom.find("<th scope=\"row\">1:234/56.7</th>", links));
  // Seen on the last day the store holds, however far the range runs on.
  EXPECT_NE(dom.find("<td>10 b/s</td><td>1997-01-05</td><td>0</td>"), std::string::npos) << dom;
  EXPECT_NE(dom.find("<title>1997-01-05: 3 failed, 2 refused or unreachable, 1 timed out</title>"),
            std::string::npos);
}

TEST_F(BrowserTest, RangeWithNothingStored) {
  StoreExample();
  const std::string dom = (Report({"6/1/97", "6/30/97"}), LoadedDom("page.html"));
  EXPECT_NE(dom.find("Nothing is stored for this range."), std::string::npos);
  EXPECT_EQ(SystemRows(dom), 0u);
}

}  // namespace
}  // namespace lumatrak::testing
