// The web page under axe-core's automated accessibility checks (WCAG 2.1 A
// and AA, and best practice), run in headless Chromium in the light and the
// dark colour scheme, with every request the page might make blocked and
// counted. The packages come from tests/e2e/accessibility's lock file, which
// the build installs with npm; where node, npm, the packages or chromium are
// missing the test is skipped saying why, except in CI, where it fails.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "e2e/outputs_e2e.h"
#include "support/bounded_run.h"

namespace lumatrak::testing {
namespace {

constexpr int kCheckSeconds = 150;

std::string FindChromium() {
  for (const char* path : {"/usr/bin/chromium", "/usr/bin/chromium-browser"}) {
    if (FileExists(path)) return path;
  }
  return "";
}

// Why the check cannot run here, or "" when it can.
std::string WhatIsMissing(const std::string& chromium) {
  if (chromium.empty()) return "chromium is not installed";
  if (std::string(LUMATRAK_NODE).empty()) return "node is not installed (Debian's nodejs)";
  if (!FileExists(LUMATRAK_ACCESSIBILITY_STAMP)) {
    return "the build has not installed the check's npm packages (it needs npm and the npm "
           "registry; see the build's warning)";
  }
  return "";
}

class AccessibilityTest : public OutputsE2eTest {
 protected:
  void SetUp() override {
    chromium_ = FindChromium();
    const std::string missing = WhatIsMissing(chromium_);
    if (missing.empty()) return;
    if (std::getenv("CI") != nullptr) FAIL() << missing << ": CI must run this check";
    GTEST_SKIP() << missing << ": the page's accessibility is not checked";
  }

  // The page for a range, as the real binary writes it.
  void MakePage(const std::string& name, const std::string& start, const std::string& end) {
    const RunResult r = Run({"--html=" + name, "-S-", start, end});
    ASSERT_EQ(r.exit_code, 0) << r.err;
  }

  // Runs the check over pages of the test's directory, in one browser.
  RunResult Check(const std::vector<std::string>& pages) {
    std::vector<std::string> args = {
        LUMATRAK_ACCESSIBILITY_CHECK, "--browser=" + chromium_, "--profile=" + Path("profile"),
        "--pid-file=" + Path("browser.pid"), "--timeout=" + std::to_string(kCheckSeconds - 20)};
    args.insert(args.end(), pages.begin(), pages.end());
    RunOptions options;
    options.directory = dir_.path();
    options.env["HOME"] = dir_.path();  // the browser's own files stay in the test's directory
    const BoundedResult r = RunBounded(LUMATRAK_NODE, args, options, kCheckSeconds);
    EXPECT_FALSE(r.timedOut) << "the check took more than " << kCheckSeconds << " s";
    // The browser leads a process group of its own, which killing the script
    // leaves running; otherwise the script has closed it.
    if (r.timedOut && Exists("browser.pid")) {
      const int browser = std::atoi(Read("browser.pid").c_str());
      if (browser > 1) kill(-browser, SIGKILL);
    }
    return r.run;
  }

  static bool Says(const RunResult& r, const std::string& line) {
    return r.out.find(line + "\n") != std::string::npos;
  }

  std::string chromium_;
};

// A hub's years, with one day whose links failed: the day shows the link
// table and the failed sessions' chart as well.
void StoreYearsAndAFailingDay(OutputsDirectory& store) {
  store.StoreTenYears();
  LinkFigures fine;
  fine.known = LinkFigures::kAll;
  fine.contacts = 4;
  fine.sessionsInOk = 2;
  fine.sessionsOutOk = 2;
  fine.filesSent = 5;
  fine.filesReceived = 7;
  fine.secondsOnline = 300;
  LinkFigures failing;
  failing.known = LinkFigures::kAll;
  failing.contacts = 6;
  failing.sessionsOutFailed = 6;
  failing.failedRefused = 3;
  failing.failedTimedOut = 2;
  failing.failedPassword = 1;
  failing.callsUnanswered = 4;
  store.StoreDayWithFigures(
      "1/5/97",
      {{{1, 234, 56, 7}, Real6::FromInteger(900), Real6::FromInteger(100), 3, 4},
       {{2, 502, 123, 0}, Real6(), Real6(), 0, 0},
       {{2, 5020, 1, 0}, Real6::FromInteger(3 << 20), Real6::FromInteger(7 << 20), 70, 90}},
      {fine, failing, fine});
}

TEST_F(AccessibilityTest, PagesOfEveryKindOfRangePassInBothSchemes) {
  StoreYearsAndAFailingDay(*this);
  struct Page {
    const char* name;
    const char* start;
    const char* end;
  };
  const Page pages[] = {
      {"day.html", "1/5/97", "1/5/97"},    {"month.html", "1/1/97", "1/31/97"},
      {"year.html", "1/1/97", "12/31/97"}, {"years.html", "1/1/90", "12/31/99"},
      {"empty.html", "6/1/85", "6/30/85"},  // nothing stored
  };
  std::vector<std::string> names;
  for (const Page& page : pages) {
    ASSERT_NO_FATAL_FAILURE(MakePage(page.name, page.start, page.end));
    names.push_back(page.name);
  }
  const RunResult r = Check(names);
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  for (const std::string& name : names) {
    // Each page was checked in each scheme, not merely not complained of.
    EXPECT_TRUE(Says(r, name + ": no request")) << name << "\n" << r.out;
    for (const char* scheme : {"light", "dark"}) {
      EXPECT_NE(r.out.find(name + " (" + scheme + "): no violation; "), std::string::npos)
          << name << " " << scheme << "\n"
          << r.out;
    }
  }
}

// The check is not blind: pages with one fault each fail it, and it names
// the fault. The faults of contrast are in the dark scheme only.
TEST_F(AccessibilityTest, FailsPagesWithAFaultAndNamesIt) {
  const std::string head =
      "<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>t</title>";
  const std::string body = "</head><body><main><h1>t</h1><p>Some text.</p>";
  const std::string end = "</main></body></html>";
  struct Control {
    const char* name;
    std::string html;
    std::vector<std::string> lines;  // what the check says of it
  };
  const Control controls[] = {
      {"no-alt.html",
       head + body + "<img src=\"data:image/gif;base64,R0lGODlhAQABAAAAACw=\">" + end,
       {"no-alt.html (light): 1 violation(s)", "  rule image-alt (critical)"}},
      {"dark-contrast.html",
       head +
           "<style>@media (prefers-color-scheme: dark) { body { background: #000; color: #333; "
           "} }</style>" +
           body + end,
       {"dark-contrast.html (light): no violation", "dark-contrast.html (dark): 1 violation(s)",
        "  rule color-contrast (serious)"}},
      // axe leaves SVG text undecided; the check's own measure sees it.
      {"chart-text.html",
       head +
           "<style>@media (prefers-color-scheme: dark) { body { background: #111; color: #eee; } "
           "} svg text { fill: #222; }</style>" +
           body +
           "<svg role=\"img\" aria-label=\"A chart\" viewBox=\"0 0 200 40\" width=\"200\" "
           "height=\"40\"><text x=\"0\" y=\"20\">Label</text></svg>" +
           end,
       {"chart-text.html (light): no violation", "chart-text.html (dark): 1 violation(s)",
        "  rule svg-text-contrast (serious)"}},
      {"request.html",
       head + "<link rel=\"stylesheet\" href=\"http://127.0.0.1:9/s.css\">" + body + end,
       {"request.html (light): no violation", "request.html: 1 request(s)",
        "  requested http://127.0.0.1:9/s.css"}},
  };
  std::vector<std::string> names;
  for (const Control& control : controls) {
    Write(control.name, control.html);
    names.push_back(control.name);
  }
  const RunResult r = Check(names);
  EXPECT_EQ(r.exit_code, 1) << r.out << r.err;
  for (const Control& control : controls) {
    for (const std::string& line : control.lines) {
      EXPECT_NE(r.out.find(line), std::string::npos) << control.name << ": " << line << "\n"
                                                     << r.out;
    }
  }
}

}  // namespace
}  // namespace lumatrak::testing
