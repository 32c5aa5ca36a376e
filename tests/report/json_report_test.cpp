/*
 * Checks the JSON export at two levels. The fixture tests store days, run the report with
 * command-line arguments and compare the text left in the fixture's file system, so the arguments,
 * the walk over the days and the writer are covered together. The link and sum tests drive
 * JsonReport directly: Row gets a day, then Finish gets a model with the systems and the totals.
 * Finish has to come last because it completes the document, and the model's links must stand in
 * the same order as its systems.
 */
#include "report/json_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/fake_link_source.h"
#include "report/report_fixture.h"
#include "settings/usage_error.h"
#include "store/day_record.h"
#include "store/format.h"
#include "store/year_file_name.h"
#include "store/year_index.h"

namespace lumatrak {
namespace {

// The four link groups as they read when nothing is known. There is no leading comma and no
// closing brace, so the same piece fits a day's row, a system ahead of its last_seen, and the
// totals.
constexpr char kNoLinks[] = R"("contacts":null,"sessions":null,"files":null,"seconds_online":null)";

using JsonReportTest = RangeExampleFixture;

// The dates are given latest first, yet the range and the rows run from January 5 to January 31.
// The totals can be checked by hand: bytes sent are 900 + 786432 + 786432 = 1573764, and seconds
// received are 59 + 3000 + 725 = 3784.
TEST_F(JsonReportTest, TheWholeDocumentOfAShortRange) {
  StoreExample();
  Report({"--json=out.json", "-S-", "1/31/97", "1/5/97"});
  const std::string links = kNoLinks;
  EXPECT_EQ(fs_.Read("out.json"),
            "{\"lumatrak_json\":1,\n"
            "\"range\":{\"start\":\"1997-01-05\",\"end\":\"1997-01-31\"},\n"
            "\"days\":[\n"
            "{\"date\":\"1997-01-05\",\"address\":\"1:234/56.7\",\"bytes_sent\":900,"
            "\"bytes_received\":61440,\"seconds_sent\":3,\"seconds_received\":59," +
                links +
                "},\n"
                "{\"date\":\"1997-01-05\",\"address\":\"2:502/123.0\",\"bytes_sent\":786432,"
                "\"bytes_received\":1048576,\"seconds_sent\":40,\"seconds_received\":3000," +
                links +
                "},\n"
                "{\"date\":\"1997-01-31\",\"address\":\"2:502/123.0\",\"bytes_sent\":786432,"
                "\"bytes_received\":1048576,\"seconds_sent\":35,\"seconds_received\":725," +
                links +
                "}\n"
                "],\n"
                "\"systems\":[\n"
                "{\"address\":\"1:234/56.7\",\"address_parts\":{\"zone\":1,\"net\":234,"
                "\"node\":56,\"point\":7},\"bytes_sent\":900,\"bytes_received\":61440,"
                "\"seconds_sent\":3,\"seconds_received\":59," +
                links +
                ",\"last_seen\":\"1997-01-05\"},\n"
                "{\"address\":\"2:502/123.0\",\"address_parts\":{\"zone\":2,\"net\":502,"
                "\"node\":123,\"point\":0},\"bytes_sent\":1572864,\"bytes_received\":2097152,"
                "\"seconds_sent\":75,\"seconds_received\":3725," +
                links +
                ",\"last_seen\":\"1997-01-31\"}\n"
                "],\n"
                "\"totals\":{\"systems\":2,\"bytes_sent\":1573764,\"bytes_received\":2158592,"
                "\"seconds_sent\":78,\"seconds_received\":3784," +
                links + "}}\n");
  // Writing the export with -S- must leave the console as it was.
  EXPECT_EQ(console_.clears, 0);
}

// With no rows the export is still a complete document: both arrays open and close and each total
// is 0. The text report differs, as it creates no file for such a range.
TEST_F(JsonReportTest, ARangeWithNothingStoredIsADocumentOfNoDayAndNoSystem) {
  StoreExample();
  // The old content proves that an empty range still replaces the file; otherwise a reader would
  // take an earlier run's figures for this one's.
  fs_.WriteFile("out.json", "an older export");
  Report({"--json=out.json", "-Rrep.txt", "-S-", "3/1/97", "3/31/97"});
  EXPECT_EQ(fs_.Read("out.json"),
            "{\"lumatrak_json\":1,\n"
            "\"range\":{\"start\":\"1997-03-01\",\"end\":\"1997-03-31\"},\n"
            "\"days\":[\n],\n\"systems\":[\n],\n"
            "\"totals\":{\"systems\":0,\"bytes_sent\":0,\"bytes_received\":0,"
            "\"seconds_sent\":0,\"seconds_received\":0," +
                std::string(kNoLinks) + "}}\n");
  EXPECT_FALSE(fs_.Exists("rep.txt"));
}

// The ignore list drops zone 1 and leaves 2:502/123, whose two days give 2 * 786432 = 1572864
// bytes sent. A total of 1573764 would mean that the 900 bytes of the ignored system were still
// counted.
TEST_F(JsonReportTest, TheAddressListsNarrowDaysSystemsAndTotals) {
  StoreExample();
  fs_.WriteFile("ign.lst", "1:ALL\r\n");
  Report({"--json=out.json", "-S-", "-Iign.lst", "1/5/97", "1/31/97"});
  const std::string json = fs_.Read("out.json");
  EXPECT_EQ(json.find("1:234/56.7"), std::string::npos) << json;
  EXPECT_NE(json.find("\"totals\":{\"systems\":1,\"bytes_sent\":1572864,"), std::string::npos)
      << json;
}

TEST_F(JsonReportTest, ByteCountsAreExactInDaysSystemsAndTotals) {
  // The leading one of the 40-bit mantissa, which FromParts expects to be present. The value is
  // mantissa * 2^(exponent - 168), so 9873 * 2^26 with exponent 139 is 9873 / 8 = 1234.125, and
  // 2^39 with exponent 128 is 2^-1.
  const uint64_t hidden = uint64_t{1} << 39;
  StoreRaw(97, 1, 5,
           {{{1, 1, 1, 0},
             Real6::FromParts(false, 139, uint64_t{9873} << 26),  // 1234.125
             Real6::FromParts(false, 182, hidden | 1),            // 2^53 + 2^14
             1,
             2},
            {{1, 1, 2, 0},
             Real6::FromParts(true, 128, hidden),  // -0.5
             Real6::FromInteger(int64_t{1} << 40),
             -3,
             2147483647}});
  Report({"--json=out.json", "-S-", "1/5/97", "1/5/97"});
  const std::string json = fs_.Read("out.json");
  // The text ahead of the bytes tells the sections apart: a day has its address right before them,
  // a system the end of its address_parts. The received total is 2^53 + 2^14 + 2^40, so a lost low
  // bit would show in the digits, and 2 + 2147483647 seconds no longer fit a signed 32-bit sum.
  for (const char* expected : {
           // the days
           R"("address":"1:1/1.0","bytes_sent":1234.125,"bytes_received":9007199254757376,)",
           R"("address":"1:1/2.0","bytes_sent":-0.5,"bytes_received":1099511627776,)"
           R"("seconds_sent":-3,"seconds_received":2147483647,)",
           // the systems
           R"("point":0},"bytes_sent":1234.125,"bytes_received":9007199254757376,)",
           R"("point":0},"bytes_sent":-0.5,"bytes_received":1099511627776,)",
           // the totals, summed as the text report sums them
           R"("totals":{"systems":2,"bytes_sent":1233.625,"bytes_received":9008298766385152,)"
           R"("seconds_sent":-2,"seconds_received":2147483649,)",
       }) {
    EXPECT_NE(json.find(expected), std::string::npos) << expected << "\n" << json;
  }
}

// Sharing one run must not let either writer take rows from the other or change them, so each file
// is compared with the one its writer makes alone.
TEST_F(JsonReportTest, WithTheCsvBothGetEveryRowAsEachAloneDoes) {
  StoreExample();
  Report({"--csv=alone.csv", "-S-", "1/1/97", "2/28/97"});
  Report({"--json=alone.json", "-S-", "1/1/97", "2/28/97"});
  Report({"--csv=both.csv", "--json=both.json", "-S-", "1/1/97", "2/28/97"});
  EXPECT_EQ(fs_.Read("both.csv"), fs_.Read("alone.csv"));
  EXPECT_EQ(fs_.Read("both.json"), fs_.Read("alone.json"));
  // The range spans two months. Equal files could both lack February, so this makes sure that its
  // first day was reached.
  EXPECT_NE(fs_.Read("both.json").find("\"date\":\"1997-02-01\""), std::string::npos);
}

// Both outputs go to the same stream, and a reader can only split them if the JSON is finished
// before the text begins.
TEST_F(JsonReportTest, OnStandardOutputTheJsonComesBeforeTheTextReport) {
  StoreExample();
  Report({"--json=-", "-R", "-S-", "1/31/97", "1/31/97"});
  const std::string& out = fs_.standard_output();
  EXPECT_EQ(out.rfind("{\"lumatrak_json\":1,\n", 0), 0u) << out;
  // Only the end of the totals closes two braces before a line break, because the link groups are
  // null here and rows close just one. The text report must start right after these three
  // characters.
  const size_t end = out.find("}}\n");
  ASSERT_NE(end, std::string::npos) << out;
  EXPECT_EQ(out.find("Lumatrak - Reporting on 1/31/97 to 1/31/97\r\n"), end + 3) << out;
}

TEST_F(JsonReportTest, TheCsvAndTheJsonCannotBothStreamToStandardOutput) {
  StoreExample();
  // The clash has to be found before anything is written, so the stream is checked to be still
  // empty after the throw.
  EXPECT_THROW(Report({"--json=-", "--csv=-", "-S-", "1/5/97", "1/31/97"}), UsageError);
  EXPECT_TRUE(fs_.standard_output().empty());
  // One of them on standard output and the other in a file is fine.
  Report({"--json=-", "--csv=out.csv", "-S-", "1/5/97", "1/31/97"});
  EXPECT_FALSE(fs_.standard_output().empty());
}

// --- link figures ----------------------------------------------------

struct JsonLinksCase {
  const char* name;
  bool read;  // whether the walk read the figures
  // The test passes these on only when read is true. NotRead therefore carries ones, which would
  // show up in the output if they leaked through.
  LinkFigures figures;
  const char* fields;  // what follows the traffic
  // GoogleTest finds this by argument-dependent lookup and prints the case's name in place of its
  // raw bytes.
  friend void PrintTo(const JsonLinksCase& c, std::ostream* os) { *os << c.name; }
};

// Files and time keep their values 6, 7 and 8, but the mask no longer lists them. They must come
// out as null, which shows that the mask decides and not the number.
LinkFigures SessionsWithoutTime() {
  LinkFigures f = BinkdDay(1, 2, 3, 4, 5, 6, 7, 8);
  f.known = LinkFigures::kContacts | LinkFigures::kSessions;
  return f;
}

class JsonLinksTest : public ::testing::TestWithParam<JsonLinksCase> {};

// A day's figures in its row, and the same figures summed for its system
// and the totals.
TEST_P(JsonLinksTest, EachGroupOfFiguresIsNullWhereNotKnown) {
  const JsonLinksCase& c = GetParam();
  MemoryFileSystem fs;
  // The range is one day long, so a single row is the whole days section.
  JsonReport json(fs, "out.json", {1, 5, 97}, {1, 5, 97});
  const ExactByteSum sent;
  ExactByteSum received;
  received.Add(Real6::FromInteger(61440));
  // A null pointer is how a row says that the figures were not read. That differs from figures
  // that were read but have nothing marked as known, though both are written as null.
  json.Row({{1, 5, 97}, {1, 234, 56, 7}, 0, sent, received, 3, 59, c.read ? &c.figures : nullptr});
  ReportModel model;
  model.systems.push_back({{1, 234, 56, 7}, Real6(), Real6::FromInteger(61440), 3, 59});
  // The totals take the two seconds counts before the bytes, while a system's entry above takes
  // the bytes first.
  model.totals = {1, 3, 59, Real6(), Real6::FromInteger(61440)};
  model.linksRead = c.read;
  if (c.read) {
    // One entry for the one system. Its lastSeen is left unset, which is why the system is
    // expected to end in "last_seen":null.
    model.links.emplace_back();
    model.links[0].sums.Add(c.figures);
    model.linkTotals = model.links[0].sums;
  }
  json.Finish(model);
  const std::string text = fs.Read("out.json");
  const std::string traffic =
      R"("bytes_sent":0,"bytes_received":61440,"seconds_sent":3,"seconds_received":59,)";
  EXPECT_NE(text.find(traffic + c.fields + "}"), std::string::npos) << text;  // the day
  EXPECT_NE(text.find(traffic + c.fields + ",\"last_seen\":null}"), std::string::npos) << text;
  EXPECT_NE(text.find(traffic + c.fields + "}}\n"), std::string::npos) << text;  // the totals
}

// Contacts and failures are derived from the sessions: for Binkd, 1 + 2 + 3 + 4 = 10 contacts, and
// 2 + 4 = 6 failures counted as failed_other because no reason was given. KnownZeros guards the
// difference between a figure of 0 and an unknown one. ClassicContactsAndFiles shows that each
// group turns null on its own, as contacts and files stay while sessions and time are missing.
INSTANTIATE_TEST_SUITE_P(
    Cases, JsonLinksTest,
    ::testing::Values(
        JsonLinksCase{"NotRead", false, BinkdDay(1, 1, 1, 1, 1, 1, 1, 1), kNoLinks},
        JsonLinksCase{"StoredBeforeFiguresWereKept", true, LinkFigures(), kNoLinks},
        JsonLinksCase{"Binkd", true, BinkdDay(1, 2, 3, 4, 5, 6, 7, 8),
                      R"("contacts":10,"sessions":{"in_ok":1,"in_failed":2,"out_ok":3,)"
                      R"("out_failed":4,"calls_unanswered":5,"failed_refused":0,)"
                      R"("failed_timed_out":0,"failed_password":0,"failed_other":6},)"
                      R"("files":{"sent":6,"received":7},"seconds_online":8)"},
        JsonLinksCase{"KnownZeros", true, BinkdDay(0, 0, 0, 0, 0, 0, 0, 0),
                      R"("contacts":0,"sessions":{"in_ok":0,"in_failed":0,"out_ok":0,)"
                      R"("out_failed":0,"calls_unanswered":0,"failed_refused":0,)"
                      R"("failed_timed_out":0,"failed_password":0,"failed_other":0},)"
                      R"("files":{"sent":0,"received":0},"seconds_online":0)"},
        JsonLinksCase{"ClassicContactsAndFiles", true, ClassicDay(9, 6, 0),
                      R"("contacts":9,"sessions":null,"files":{"sent":6,"received":0},)"
                      R"("seconds_online":null)"},
        JsonLinksCase{"SessionsWithoutTime", true, SessionsWithoutTime(),
                      R"("contacts":10,"sessions":{"in_ok":1,"in_failed":2,"out_ok":3,)"
                      R"("out_failed":4,"calls_unanswered":5,"failed_refused":0,)"
                      R"("failed_timed_out":0,"failed_password":0,"failed_other":6},)"
                      R"("files":null,"seconds_online":null)"}),
    [](const ::testing::TestParamInfo<JsonLinksCase>& info) { return info.param.name; });

TEST(JsonSumsTest, SumsOverYearsAreWrittenInFullWidth) {
  MemoryFileSystem fs;
  JsonReport json(fs, "out.json", {1, 1, 90}, {12, 31, 99});
  ReportModel model;
  model.systems.push_back({{1, 1, 1, 0}, Real6(), Real6(), 0, 0});
  model.linksRead = true;
  model.links.emplace_back();
  // Adding a day first marks the figures as known. A sum set by hand without it would be written
  // as null.
  model.links[0].sums.Add(BinkdDay(1, 0, 0, 0, 0, 0, 0, 0));
  model.links[0].sums.secondsOnline = 123456789012345;  // past 32 bits
  model.links[0].lastSeen = {12, 31, 99};
  model.linkTotals = model.links[0].sums;
  model.totals.systems = 1;
  // The cast has to come before the multiplication, which would otherwise overflow in 64 bits. The
  // product, 36893488147419103228, is also past the unsigned 64-bit range.
  model.totals.sendSeconds = static_cast<__int128>(INT64_MAX) * 4;  // past 64 bits
  json.Finish(model);
  const std::string text = fs.Read("out.json");
  // The last_seen that follows ties this match to the system, since the totals have no such field.
  EXPECT_NE(text.find(R"("seconds_online":123456789012345,"last_seen":"1999-12-31"})"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find(R"("seconds_sent":36893488147419103228,)"), std::string::npos) << text;
}

}  // namespace
}  // namespace lumatrak
