// The monitoring feed through the real binary: the whole store whatever the
// range and the address lists, checked by promtool, the tool that lints
// what a node exporter's textfile collector reads.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/outputs_e2e.h"
#include "store/link_figures.h"
#include "support/bounded_run.h"

namespace lumatrak::testing {
namespace {

// PATH is searched first, then /usr/bin and /bin, so an unset or narrow PATH can still lead to an
// installed promtool. An empty result means none was found, which SetUp turns into a skip.
std::string FindPromtool() {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(std::string(path ? path : "") + ":/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    const std::string candidate = dir + "/promtool";
    // An empty PATH entry, as in "/a::/b", is passed over; it would otherwise give the candidate
    // "/promtool" in the root directory.
    if (!dir.empty() && access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

// Builds one link's figures for a day with the whole set marked as known. Contacts are the sum of
// the four session counts, and unanswered calls stay out of them: Binkd(0, 2, 0, 1, 4, 0, 0) gives
// 3 contacts beside 4 unanswered calls.
LinkFigures Binkd(uint32_t inOk, uint32_t inFailed, uint32_t outOk, uint32_t outFailed,
                  uint32_t unanswered, uint32_t sent, uint32_t received) {
  LinkFigures f;
  f.known = LinkFigures::kAll;
  f.contacts = inOk + inFailed + outOk + outFailed;
  f.sessionsInOk = inOk;
  f.sessionsInFailed = inFailed;
  f.sessionsOutOk = outOk;
  f.sessionsOutFailed = outFailed;
  f.callsUnanswered = unanswered;
  f.filesSent = sent;
  f.filesReceived = received;
  // Failures of both directions are booked under this one cause, so the cause accounts for all of
  // them: 2 in and 1 out make 3.
  f.failedOther = inFailed + outFailed;
  return f;
}

// The sample lines of the store StoreAcrossTheCentury writes.
constexpr char kSamples[] =
    "lumatrak_link_sent_bytes_total{link=\"1:234/56.7\"} 7900\n"
    "lumatrak_link_sent_bytes_total{link=\"2:5020/2\"} 0\n"
    "lumatrak_link_received_bytes_total{link=\"1:234/56.7\"} 5062440\n"
    "lumatrak_link_received_bytes_total{link=\"2:5020/2\"} 0.5\n"
    "lumatrak_link_send_seconds_total{link=\"1:234/56.7\"} 4\n"
    "lumatrak_link_send_seconds_total{link=\"2:5020/2\"} 0\n"
    "lumatrak_link_receive_seconds_total{link=\"1:234/56.7\"} 61\n"
    "lumatrak_link_receive_seconds_total{link=\"2:5020/2\"} 0\n"
    "lumatrak_link_sessions_total{link=\"1:234/56.7\",direction=\"in\",result=\"ok\"} 1\n"
    "lumatrak_link_sessions_total{link=\"1:234/56.7\",direction=\"in\",result=\"failed\"} 0\n"
    "lumatrak_link_sessions_total{link=\"1:234/56.7\",direction=\"out\",result=\"ok\"} 1\n"
    "lumatrak_link_sessions_total{link=\"1:234/56.7\",direction=\"out\",result=\"failed\"} 0\n"
    "lumatrak_link_sessions_total{link=\"2:5020/2\",direction=\"in\",result=\"ok\"} 0\n"
    "lumatrak_link_sessions_total{link=\"2:5020/2\",direction=\"in\",result=\"failed\"} 2\n"
    "lumatrak_link_sessions_total{link=\"2:5020/2\",direction=\"out\",result=\"ok\"} 0\n"
    "lumatrak_link_sessions_total{link=\"2:5020/2\",direction=\"out\",result=\"failed\"} 1\n"
    "lumatrak_link_calls_unanswered_total{link=\"1:234/56.7\"} 0\n"
    "lumatrak_link_calls_unanswered_total{link=\"2:5020/2\"} 4\n"
    "lumatrak_link_files_sent_total{link=\"1:234/56.7\"} 3\n"
    "lumatrak_link_files_sent_total{link=\"2:5020/2\"} 0\n"
    "lumatrak_link_files_received_total{link=\"1:234/56.7\"} 2\n"
    "lumatrak_link_files_received_total{link=\"2:5020/2\"} 0\n"
    // 2000-01-02; 2:5020/2 only failed, with half a byte on 12/31/99.
    "lumatrak_link_last_seen_timestamp_seconds{link=\"1:234/56.7\"} 946771200\n"
    "lumatrak_link_last_seen_timestamp_seconds{link=\"2:5020/2\"} 946598400\n"
    // 2000-01-03: a day stored with no traffic.
    "lumatrak_last_stored_day_timestamp_seconds 946857600\n";

// Fixture of the feed's tests: it stores a known history, lets a test run the binary on it, then
// compares the sample lines exactly and leaves the judgement of the format to promtool. The
// expected text in kSamples is worked out from StoreAcrossTheCentury, so a change to one needs the
// same change in the other.
class PrometheusE2eTest : public OutputsE2eTest {
 protected:
  // 12/31/99 stored before figures were kept; 1/2/00 with them; 1/3/00
  // with a record of no traffic.
  void StoreAcrossTheCentury() {
    SystemTotals half = System("2:5020/2", 0, 0, 0, 0);
    // System takes whole bytes, so the fraction is set afterwards. It must come out in the feed as
    // 0.5, neither cut to 0 nor rounded to 1.
    half.bytesReceived = TextToReal6("0.5").value;  // as an old harvest could store it
    StoreDay("12/31/99", {System("1:234/56.7", 900, 3, 61440, 59), half});
    // This day adds to the one before across the change from year 99 to year 0: sent 900 + 7000 =
    // 7900, received 61440 + 5001000 = 5062440, seconds 3 + 1 = 4 and 59 + 2 = 61. The two lists
    // go by position, so the second set of figures belongs to 2:5020/2.
    StoreDayWithFigures(
        "1/2/00",
        {{{1, 234, 56, 7}, Real6::FromInteger(7000), Real6::FromInteger(5001000), 1, 2},
         {{2, 5020, 2, 0}, Real6(), Real6(), 0, 0}},
        {Binkd(1, 0, 1, 0, 0, 3, 2), Binkd(0, 2, 0, 1, 4, 0, 0)});
    // An idle record moves the last stored day on to 946857600, while 2:5020/2 keeps 946598400,
    // the day of its half byte, as its last seen time.
    StoreDay("1/3/00", {System("2:5020/2", 0, 0, 0, 0)});
  }

  // promtool's verdict on a file of the test's directory: "" when it passes.
  std::string Promtool(const std::string& name) {
    const std::string promtool = FindPromtool();
    // Without promtool this would count as a pass; the tests do not get that far, because SetUp
    // has skipped them.
    if (promtool.empty()) return "";
    RunOptions options;
    options.directory = dir_.path();
    // "promtool check metrics" reads the text from its standard input, so the file is handed over
    // there and not as an argument.
    options.input_file = Path(name);
    const BoundedResult r = RunBounded(promtool, {"check", "metrics"}, options, 60);
    if (r.timedOut) return "promtool did not finish";
    // Any output counts as a failure, even with exit code 0, so that a mere remark from promtool
    // is not lost.
    if (r.run.exit_code != 0 || !r.run.out.empty() || !r.run.err.empty()) {
      return "exit " + std::to_string(r.run.exit_code) + ": " + r.run.out + r.run.err;
    }
    return "";
  }

  // Drops the lines that start with "#", the HELP and TYPE lines, and keeps the others in their
  // order. Each kept line gets a line end, so a missing one at the end of the file does not show
  // here.
  static std::string Samples(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    std::string samples;
    while (std::getline(in, line)) {
      if (!line.starts_with("#")) samples += line + "\n";
    }
    return samples;
  }

  // A skip in SetUp keeps the test body from running, and the parameterized tests inherit it.
  void SetUp() override {
    if (FindPromtool().empty()) {
      GTEST_SKIP() << "promtool is not installed (Debian's prometheus package; .ci/run "
                      "installs it)";
    }
  }
};

// One command line for PrometheusRunTest. The name becomes part of the test's name, so it must be
// unique and made of letters, digits or underscores; PrintTo shows it in messages in place of the
// raw bytes.
struct RunCase {
  const char* name;
  std::vector<std::string> args;
  friend void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }
};

// The base fixture is already a testing::Test, so the parameter comes through WithParamInterface;
// TestWithParam would bring in a second Test base.
class PrometheusRunTest : public PrometheusE2eTest,
                          public ::testing::WithParamInterface<RunCase> {};

// Whatever the run reports on, the feed is the whole store's, every link.
TEST_P(PrometheusRunTest, TheWholeStoreWhateverTheRange) {
  StoreAcrossTheCentury();
  // Written for every case, though just one names it with -X. That list holds 1:234/56.7 alone,
  // yet the expected samples still include 2:5020/2.
  Write("only.lst", "1:234/56.7\n");
  std::vector<std::string> args = GetParam().args;
  args.push_back("--prometheus=lumatrak.prom");
  const RunResult r = Run(args);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::string text = Read("lumatrak.prom");
  EXPECT_EQ(Samples(text), kSamples);
  EXPECT_EQ(Promtool("lumatrak.prom"), "");
}

// The cases are no range at all, a range and list that cover part of the store, and a range
// without a stored day. All three expect the same kSamples.
INSTANTIATE_TEST_SUITE_P(
    Runs, PrometheusRunTest,
    ::testing::Values(RunCase{"HarvestOnly", {"-S-"}},
                      RunCase{"RangeOfOneDayAndAnExclusiveList",
                              {"-S-", "-Rrep.txt", "-Xonly.lst", "12/31/99", "12/31/99"}},
                      RunCase{"RangeWithNothingStored", {"-S-", "-Rrep.txt", "1/1/97", "1/2/97"}}),
    [](const ::testing::TestParamInfo<RunCase>& info) { return info.param.name; });

TEST_F(PrometheusE2eTest, WrittenAfterTheHarvestOfTheSameRun) {
  StoreAcrossTheCentury();
  Write("MQ.LOG",
        "01/04/00 10:00  1:234/56.7 connected\r\n"
        "01/04/00 10:00  TX -S: 100b, 00:03, 33 cps\r\n");
  RunOptions options;
  // A set date keeps the run independent of the machine's clock; it lies after the day in the log.
  options.env["LUMATRAK_TODAY"] = "2000-02-01";
  const RunResult r = Run({"-S-", "--prometheus=lumatrak.prom"}, options);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string samples = Samples(Read("lumatrak.prom"));
  // The stored 7900 bytes plus the 100 from the log make 8000. A feed written before the harvest
  // would still say 7900.
  EXPECT_NE(samples.find("lumatrak_link_sent_bytes_total{link=\"1:234/56.7\"} 8000\n"),
            std::string::npos)
      << samples;
  // 2000-01-04
  EXPECT_TRUE(samples.ends_with("lumatrak_last_stored_day_timestamp_seconds 946944000\n"))
      << samples;
  EXPECT_EQ(Promtool("lumatrak.prom"), "");
}

// A link figures file that does not read stops no feed: its figures are
// not known, and standard error names it once.
TEST_F(PrometheusE2eTest, ADamagedLinkFileIsNamedOnceAndReadsAsNotKnown) {
  StoreAcrossTheCentury();
  // This is the link file of year 2000, the one year stored with figures. Once it is unreadable,
  // no link has known figures, so the families below must have no sample at all, not zeros.
  Write("LMTRK0.LNK", "not link figures at all");
  const RunResult r = Run({"-S-", "--prometheus=lumatrak.prom"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("LMTRK0.LNK"), std::string::npos) << r.err;
  // One line end means one message, however many families needed the file.
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  const std::string samples = Samples(Read("lumatrak.prom"));
  // The search is in the sample lines, since the TYPE lines may still name these families.
  for (const char* family : {"lumatrak_link_sessions_total", "lumatrak_link_calls_unanswered_total",
                             "lumatrak_link_files_sent_total"}) {
    EXPECT_EQ(samples.find(family), std::string::npos) << family;
  }
  // The traffic still dates both links.
  EXPECT_NE(samples.find("lumatrak_link_last_seen_timestamp_seconds{link=\"1:234/56.7\"} "
                         "946771200\n"),
            std::string::npos)
      << samples;
  EXPECT_EQ(Promtool("lumatrak.prom"), "");
}

TEST_F(PrometheusE2eTest, AnEmptyStoreGivesTheFamiliesAndNoSample) {
  const RunResult r = Run({"-S-", "--prometheus=lumatrak.prom"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string text = Read("lumatrak.prom");
  // A 0 for the last stored day would read as 1 January 1970, so an empty store gives no sample
  // for it.
  EXPECT_EQ(Samples(text), "");
  EXPECT_NE(text.find("# TYPE lumatrak_last_stored_day_timestamp_seconds gauge\n"),
            std::string::npos);
  EXPECT_EQ(Promtool("lumatrak.prom"), "");
}

TEST_F(PrometheusE2eTest, StandardOutputCarriesTheSameText) {
  StoreAcrossTheCentury();
  ASSERT_EQ(Run({"-S-", "--prometheus=lumatrak.prom"}).exit_code, 0);
  const RunResult r = Run({"-S-", "--prometheus=-"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // The whole text is compared, comment lines included, so two runs on an unchanged store must
  // write the same bytes.
  EXPECT_EQ(r.out, Read("lumatrak.prom"));
}

// The old file is replaced whole, and nothing else is left beside it.
TEST_F(PrometheusE2eTest, ReplacesTheOldFileAndLeavesNoTemporary) {
  StoreAcrossTheCentury();
  // A directory of its own holds nothing but the feed, so the listing below can be compared
  // exactly; any leftover would appear as a second name.
  std::filesystem::create_directory(Path("textfile"));
  Write("textfile/lumatrak.prom", "old\n");
  const RunResult r = Run({"-S-", "--prometheus=textfile/lumatrak.prom"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(Samples(Read("textfile/lumatrak.prom")), kSamples);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(Path("textfile"))) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"lumatrak.prom"});
}

TEST_F(PrometheusE2eTest, AFileThatCannotBeWrittenStopsTheRunWithItsError) {
  StoreAcrossTheCentury();
  const RunResult r = Run({"-S-", "--prometheus=no/such/dir/lumatrak.prom"});
  // The parent directories do not exist, and the system's error number becomes the exit code.
  EXPECT_EQ(r.exit_code, ENOENT);
  EXPECT_NE(r.err.find("no/such/dir/lumatrak.prom"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace lumatrak::testing
