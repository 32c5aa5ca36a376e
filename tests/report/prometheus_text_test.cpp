// The text of the monitoring feed: which samples a link gets, how values
// and labels are written, and the day timestamps.
#include "report/prometheus_text.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "report/fake_link_source.h"

namespace lumatrak {
namespace {

// The sample lines alone, in order.
std::string Samples(const std::string& text) {
  // Lines that begin with "#" are dropped and the others each get their line feed back, so a text
  // without a final line feed would look the same here. The test of the empty store checks that
  // end on the full text for this reason.
  std::istringstream in(text);
  std::string line;
  std::string samples;
  while (std::getline(in, line)) {
    if (!line.starts_with("#")) samples += line + "\n";
  }
  return samples;
}

// The figures are added to empty sums, so the sums hold this one day and the expected samples can
// be read straight off the arguments.
SystemLinks Seen(const LinkFigures& figures, DateTriple lastSeen) {
  SystemLinks links;
  links.sums.Add(figures);
  links.lastSeen = lastSeen;
  return links;
}

// One row of the table: a system, its link figures and the exact samples they must give. The name
// also ends the generated test name, so it must be unique and hold only letters, digits and
// underscores; PrintTo makes a failure show it instead of raw bytes.
struct LinkCase {
  const char* name;
  SystemTotals system;
  SystemLinks links;
  const char* samples;
  friend void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }
};

// The arguments keep the order of the aggregate's fields. Sent and received share a type, as do
// the two times, so an exchange would compile and show only as swapped samples.
SystemTotals Totals(NodeAddress address, Real6 sent, Real6 received, int64_t sendSeconds,
                    int64_t receiveSeconds) {
  return {address, sent, received, sendSeconds, receiveSeconds};
}

// 0.5 and 1234.125: byte counts of a store written by an old harvest.
Real6 Half() { return TextToReal6("0.5").value; }
Real6 Fractional() { return TextToReal6("-1234.125").value; }

class PrometheusLinkTest : public ::testing::TestWithParam<LinkCase> {};

// The system and its link are paired by position, both at index 0 here. The whole sample text is
// compared, so a sample too many or too few fails just as a wrong value does.
TEST_P(PrometheusLinkTest, SamplesOfOneLink) {
  const LinkCase& c = GetParam();
  StoreWideSums sums;
  sums.systems = {c.system};
  sums.links = {c.links};
  EXPECT_EQ(Samples(PrometheusText(sums)), c.samples);
}

// The figures 1 to 7 of the first case all differ, so each sample can be traced to its own
// argument. The four byte and time samples appear even when they are 0, while the other groups
// appear only when known: FilesOnly writes 0 files received but no session or call sample. Its
// 2147483648 seconds is one more than a signed 32-bit integer holds.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrometheusLinkTest,
    ::testing::Values(
        LinkCase{
            "EveryGroupKnown",
            Totals({2, 5020, 1, 0}, Real6::FromInteger(7000), Real6::FromInteger(5001000), 1, 2),
            Seen(BinkdDay(1, 2, 3, 4, 5, 6, 7, 95), {3, 14, 94}),
            "lumatrak_link_sent_bytes_total{link=\"2:5020/1\"} 7000\n"
            "lumatrak_link_received_bytes_total{link=\"2:5020/1\"} 5001000\n"
            "lumatrak_link_send_seconds_total{link=\"2:5020/1\"} 1\n"
            "lumatrak_link_receive_seconds_total{link=\"2:5020/1\"} 2\n"
            "lumatrak_link_sessions_total{link=\"2:5020/1\",direction=\"in\",result=\"ok\"} 1\n"
            "lumatrak_link_sessions_total{link=\"2:5020/1\",direction=\"in\",result=\"failed\"} "
            "2\n"
            "lumatrak_link_sessions_total{link=\"2:5020/1\",direction=\"out\",result=\"ok\"} "
            "3\n"
            "lumatrak_link_sessions_total{link=\"2:5020/1\",direction=\"out\",result="
            "\"failed\"} 4\n"
            "lumatrak_link_calls_unanswered_total{link=\"2:5020/1\"} 5\n"
            "lumatrak_link_files_sent_total{link=\"2:5020/1\"} 6\n"
            "lumatrak_link_files_received_total{link=\"2:5020/1\"} 7\n"
            "lumatrak_link_last_seen_timestamp_seconds{link=\"2:5020/1\"} 763603200\n"},
        // A store from before the figures were kept: no figure, and a
        // link never seen with traffic has no last seen either.
        LinkCase{"NothingKnownNeverSeen", Totals({1, 234, 56, 7}, Real6(), Real6(), 0, 0),
                 SystemLinks(),
                 "lumatrak_link_sent_bytes_total{link=\"1:234/56.7\"} 0\n"
                 "lumatrak_link_received_bytes_total{link=\"1:234/56.7\"} 0\n"
                 "lumatrak_link_send_seconds_total{link=\"1:234/56.7\"} 0\n"
                 "lumatrak_link_receive_seconds_total{link=\"1:234/56.7\"} 0\n"},
        // The classic log tells files, not sessions or calls.
        LinkCase{"FilesOnly", Totals({1, 1, 1, 0}, Half(), Fractional(), -3, 2147483648),
                 Seen(ClassicDay(9, 6, 0), {2, 30, 100}),
                 "lumatrak_link_sent_bytes_total{link=\"1:1/1\"} 0.5\n"
                 "lumatrak_link_received_bytes_total{link=\"1:1/1\"} -1234.125\n"
                 "lumatrak_link_send_seconds_total{link=\"1:1/1\"} -3\n"
                 "lumatrak_link_receive_seconds_total{link=\"1:1/1\"} 2147483648\n"
                 "lumatrak_link_files_sent_total{link=\"1:1/1\"} 6\n"
                 "lumatrak_link_files_received_total{link=\"1:1/1\"} 0\n"
                 "lumatrak_link_last_seen_timestamp_seconds{link=\"1:1/1\"} 951868800\n"}),
    [](const ::testing::TestParamInfo<LinkCase>& info) { return info.param.name; });

// With no links there is nothing to sample, yet each family must still announce itself with its
// HELP and TYPE lines.
TEST(PrometheusTextTest, AnEmptyStoreHasEveryFamilyAndNoSample) {
  const std::string text = PrometheusText(StoreWideSums());
  EXPECT_EQ(Samples(text), "");
  for (const char* family :
       {"lumatrak_link_sent_bytes_total counter", "lumatrak_link_received_bytes_total counter",
        "lumatrak_link_send_seconds_total counter", "lumatrak_link_receive_seconds_total counter",
        "lumatrak_link_sessions_total counter", "lumatrak_link_calls_unanswered_total counter",
        "lumatrak_link_files_sent_total counter", "lumatrak_link_files_received_total counter",
        "lumatrak_link_last_seen_timestamp_seconds gauge",
        "lumatrak_last_stored_day_timestamp_seconds gauge"}) {
    // Each entry is a name and a type split by one space. HELP is looked up by the name alone,
    // TYPE by both; the space and the line feed that close the patterns keep a longer name or type
    // from matching.
    const std::string name = std::string(family).substr(0, std::string(family).find(' '));
    EXPECT_NE(text.find("# HELP " + name + " "), std::string::npos) << name;
    EXPECT_NE(text.find("# TYPE " + std::string(family) + "\n"), std::string::npos) << name;
  }
  // The text format requires a line feed after the last line too.
  EXPECT_TRUE(text.ends_with("\n"));
}

// The systems go in already sorted by address, so what is tested is that the text keeps their
// order, not that it sorts them.
TEST(PrometheusTextTest, LinksInAddressOrderWithinEachFamilyAndTheLastStoredDay) {
  StoreWideSums sums;
  sums.systems = {Totals({1, 2, 3, 0}, Real6::FromInteger(1), Real6(), 0, 0),
                  Totals({2, 1, 1, 0}, Real6::FromInteger(2), Real6(), 0, 0)};
  sums.links = {SystemLinks(), SystemLinks()};
  sums.lastStoredDay = {12, 31, 99};
  const std::string samples = Samples(PrometheusText(sums));
  // The third line opens the next family only after both links had their line in the first, so
  // samples are grouped by family and not by link.
  EXPECT_TRUE(
      samples.starts_with("lumatrak_link_sent_bytes_total{link=\"1:2/3\"} 1\n"
                          "lumatrak_link_sent_bytes_total{link=\"2:1/1\"} 2\n"
                          "lumatrak_link_received_bytes_total{link=\"1:2/3\"} 0\n"))
      << samples;
  // The day of the store comes last and has no label. 12/31/99 is one day of 86400 seconds before
  // 946684800, the start of 2000.
  EXPECT_TRUE(samples.ends_with("lumatrak_last_stored_day_timestamp_seconds 946598400\n"))
      << samples;
}

TEST(PrometheusTextTest, LabelValuesEscapeBackslashQuoteAndLineFeed) {
  const std::pair<const char*, const char*> cases[] = {
      {"2:5020/1.7", "2:5020/1.7"},  {"a\\b", "a\\\\b"},        {"say \"hi\"", "say \\\"hi\\\""},
      {"two\nlines", "two\\nlines"}, {"\\\"\n", "\\\\\\\"\\n"}, {"", ""},
  };
  // The pair with backslash, quote and line feed turns three characters into six. A backslash that
  // an escape adds must not be escaped again, or the quote would come out with too many.
  for (const auto& [raw, escaped] : cases) EXPECT_EQ(PrometheusLabelValue(raw), escaped) << raw;
}

// Years count from 1900, so 69 falls before the epoch and gives minus 365 days of 86400 seconds.
// The last date lies beyond the signed 32-bit range, hence the int64_t.
TEST(PrometheusTextTest, DayStartsAsUnixTime) {
  const std::pair<DateTriple, int64_t> cases[] = {
      {{1, 1, 70}, 0},
      {{1, 1, 69}, -31536000},  // the oldest year a store holds
      {{3, 14, 94}, 763603200},
      {{12, 31, 99}, 946598400},
      {{1, 1, 100}, 946684800},     // the walk's years after 99
      {{2, 30, 100}, 951868800},    // 2000 was a leap year: 2/30 is March 1
      {{12, 31, 168}, 3124137600},  // the latest
  };
  for (const auto& [date, seconds] : cases)
    EXPECT_EQ(UnixDayStart(date), seconds) << DateText(date);
}

}  // namespace
}  // namespace lumatrak
