// The JSON document read back by Python's json module: it is well-formed
// (json.tool takes it), its days are the CSV's rows of the same run, and
// its days, systems and totals sum to one another and to the text report.
// And the summary of generated years, against the CSV of the same run.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/generated_store.h"
#include "e2e/outputs_e2e.h"
#include "store/link_figures.h"
#include "support/bounded_run.h"

namespace lumatrak::testing {
namespace {

// Reads the JSON (every number exactly: fractions for decimals) and the
// CSV of the same run, checks that the days are the CSV's rows, that each
// system's figures are the sums of its days and the totals those of the
// systems, and prints the totals block as the text report writes it.
constexpr char kReadBack[] = R"PY(
from report_formats import data, duration
import csv, json, sys
from fractions import Fraction

with open(sys.argv[1], encoding='utf-8') as f:
    doc = json.load(f, parse_float=Fraction)
with open(sys.argv[2], newline='') as f:
    rows = list(csv.reader(f, strict=True))[1:]

assert doc['lumatrak_json'] == 1
assert set(doc) == {'lumatrak_json', 'range', 'days', 'systems', 'totals'}, set(doc)
GROUPS = {'contacts': None,
          'sessions': ['in_ok', 'in_failed', 'out_ok', 'out_failed', 'calls_unanswered',
                       'failed_refused', 'failed_timed_out', 'failed_password', 'failed_other'],
          'files': ['sent', 'received'],
          'seconds_online': None}
TRAFFIC = ['bytes_sent', 'bytes_received', 'seconds_sent', 'seconds_received']

def parts(address):
    zone, rest = address.split(':')
    net, rest = rest.split('/')
    node, point = rest.split('.')
    return [int(zone), int(net), int(node), int(point)]

def add(total, item):
    for key in TRAFFIC:
        total[key] += item[key]
    for group, fields in GROUPS.items():
        if item[group] is None:
            continue
        if fields is None:
            total[group] = (total[group] or 0) + item[group]
        else:
            total[group] = total[group] or {f: 0 for f in fields}
            assert set(item[group]) == set(fields), item
            for f in fields:
                total[group][f] += item[group][f]

def empty():
    return dict({k: 0 for k in TRAFFIC}, **{g: None for g in GROUPS})

# The days are the CSV's rows, field by field.
assert len(doc['days']) == len(rows), (len(doc['days']), len(rows))
previous = None
by_system = {}
for day, row in zip(doc['days'], rows):
    assert set(day) == {'date', 'address'} | set(TRAFFIC) | set(GROUPS), day
    key = (day['date'], parts(day['address']))
    assert previous is None or key > previous, (previous, key)
    previous = key
    assert [day['date'], day['address']] == row[:2], (day, row)
    assert [Fraction(x) for x in row[2:4]] == [day['bytes_sent'], day['bytes_received']]
    assert [int(x) for x in row[4:6]] == [day['seconds_sent'], day['seconds_received']]
    sessions = day['sessions']
    files = day['files']
    links = ([sessions[f] for f in GROUPS['sessions'][:5]] if sessions else [None] * 5) + \
            ([files['sent'], files['received']] if files else [None] * 2) + [day['seconds_online']]
    assert ['' if x is None else str(x) for x in links] == row[6:], (day, row)
    add(by_system.setdefault(day['address'], empty()), day)

# Each system is the sum of its days; the totals the sum of the systems.
totals = empty()
addresses = [s['address'] for s in doc['systems']]
assert addresses == sorted(addresses, key=parts), addresses
assert set(addresses) == set(by_system), (addresses, sorted(by_system))
for system in doc['systems']:
    a = system['address_parts']
    assert [a['zone'], a['net'], a['node'], a['point']] == parts(system['address'])
    expected = by_system[system['address']]
    for key in list(TRAFFIC) + list(GROUPS):
        assert system[key] == expected[key], (system['address'], key, system[key], expected[key])
    add(totals, system)
assert doc['totals']['systems'] == len(doc['systems'])
for key in list(TRAFFIC) + list(GROUPS):
    assert doc['totals'][key] == totals[key], (key, doc['totals'][key], totals[key])

t = doc['totals']
print('days', len(doc['days']))
print('range', doc['range']['start'], doc['range']['end'])
print('  Systems Contacted - %d' % t['systems'])
print('  Connect Time      - ' + duration(t['seconds_sent'] + t['seconds_received']))
print('  Data Sent         - ' + data(t['bytes_sent']))
print('  Data Received     - ' + data(t['bytes_received']))
)PY";

// The fixture puts the read-back script and its helper module into the test directory, and each
// test then runs the binary there and hands its output files to Python. The checks on the JSON
// itself live in the script's asserts, so a failed one reaches the test as a non-zero exit of
// Python.
class JsonE2eTest : public OutputsE2eTest {
 protected:
  // GTEST_SKIP in SetUp also keeps the test body from running, so the tests need no check for
  // Python of their own.
  void SetUp() override {
    if (!FileExists(kPython)) {
      GTEST_SKIP() << "python3 is not installed: the JSON is not read back (.ci/run installs it)";
    }
    Write("read_back.py", kReadBack);
    // read_back.py imports report_formats, and Python looks first in the directory of the script
    // it runs, so the module has to lie beside it.
    Write(kReportFormatsName, kReportFormats);
  }

  // Runs Python in the test directory under a limit of 120 and returns its standard output split
  // into lines. The failures here are EXPECTs, so the caller goes on even when the script failed
  // and must check how many lines it got before it indexes them.
  std::vector<std::string> Python(const std::vector<std::string>& args) {
    RunOptions options;
    options.directory = dir_.path();
    const BoundedResult r = RunBounded(kPython, args, options, 120);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.run.exit_code, 0) << r.run.err;
    std::vector<std::string> lines;
    // The newline is left out of each line, and the one that ends the output adds no empty entry:
    // "a\nb\n" gives "a" and "b", then `at` is 4, the size, and the loop ends.
    for (size_t at = 0; at < r.run.out.size();) {
      const size_t end = r.run.out.find('\n', at);
      lines.push_back(r.run.out.substr(at, end - at));
      at = end + 1;
    }
    return lines;
  }

  // json.tool takes the document; then the read-back's lines.
  std::vector<std::string> ReadBack(const std::string& json, const std::string& csv) {
    // The formatted copy goes to pretty.json, which nothing reads. Only the exit code matters, and
    // Python() checks that, so the returned lines are dropped.
    Python({"-m", "json.tool", Path(json), Path("pretty.json")});
    return Python({Path("read_back.py"), Path(json), Path(csv)});
  }

  // The script prints the totals block last: systems, connect time, data sent and data received.
  // At least four lines must be there, or end() - 4 lies before the start of the vector; the
  // callers assert six, for the days line, the range line and these four.
  static std::vector<std::string> Totals(const std::vector<std::string>& readBack) {
    return std::vector<std::string>(readBack.end() - 4, readBack.end());
  }
};

// One run writes the JSON, the CSV and the text report, so all three describe the same store,
// range and address lists. The script checks the JSON against the CSV, and the last comparison
// checks its totals against the text report. The fixed seed gives the generator the same input
// each time.
TEST_F(JsonE2eTest, GeneratedYearsWithAddressListsSumToTheTextReport) {
  WriteWholeFile(Path("gen.log"), GenerateLog({.seed = 7}, 3u << 20));
  Write("ign.lst", "1:100/ALL 1:101/ALL 2:ALL\r\n");
  std::vector<std::string> args = {
      "-Lgen.log", "-S-", "-Iign.lst", "--json=years.json", "--csv=years.csv", "-Ryears.txt"};
  args.insert(args.end(), kWholeRange.begin(), kWholeRange.end());
  const RunResult r = RunBinary(LUMATRAK_BINARY, args, OptionsIn(dir_));
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::vector<std::string> read = ReadBack("years.json", "years.csv");
  ASSERT_GE(read.size(), 6u);
  // read[0] has the form "days N", and substr(5) skips "days " to leave the number.
  EXPECT_GT(std::stoul(read[0].substr(5)), 1000u) << read[0];  // years of days
  EXPECT_EQ(read[1], "range 1990-01-01 1999-12-31");
  EXPECT_EQ(Totals(read), TotalsLines(Read("years.txt")));
}

// Stores three days that differ in which link figures are known: none, all, and only contacts and
// files. A sum must then take in the days that know a figure and pass over the others, without
// turning an unknown figure into a zero.
TEST_F(JsonE2eTest, LinkFiguresWhereKnownAndNullWhereNot) {
  LinkFigures binkd;
  // With every figure marked as known, those not set below are expected in the JSON as 0 and not
  // as null, as with failed_timed_out.
  binkd.known = LinkFigures::kAll;
  binkd.contacts = 3;
  binkd.sessionsInOk = 1;
  binkd.sessionsOutOk = 1;
  binkd.sessionsOutFailed = 1;
  binkd.failedRefused = 1;
  binkd.callsUnanswered = 2;
  binkd.filesSent = 3;
  binkd.filesReceived = 2;
  binkd.secondsOnline = 95;
  LinkFigures classic;
  // Sessions and seconds online stay unknown on this day, so they must add nothing to the system's
  // sums. filesReceived is known but not set, and counts as 0.
  classic.known = LinkFigures::kContacts | LinkFigures::kFiles;
  classic.contacts = 4;
  classic.filesSent = 1;
  // A day stored before the figures were kept, then days of two logs.
  StoreDay("3/14/94", {System("1:234/56.7", 900, 3, 61440, 59)});
  // The second system has no traffic at all but still makes a row of its own. The figures are
  // given one per system, in the same order.
  StoreDayWithFigures(
      "3/15/94",
      {{{1, 234, 56, 7}, Real6::FromInteger(7000), Real6::FromInteger(5001000), 1, 2},
       {{2, 5020, 2, 0}, Real6(), Real6(), 0, 0}},
      {binkd, binkd});
  StoreDayWithFigures("3/16/94",
                      {{{1, 234, 56, 7}, Real6::FromInteger(1), Real6::FromInteger(2), 3, 4}},
                      {classic});
  const RunResult r =
      Run({"--json=links.json", "--csv=links.csv", "-Rlinks.txt", "-S-", "3/1/94", "3/31/94"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::vector<std::string> read = ReadBack("links.json", "links.csv");
  ASSERT_GE(read.size(), 6u);
  // One row per system and day: 1 on 3/14, 2 on 3/15 and 1 on 3/16.
  EXPECT_EQ(read[0], "days 4");
  EXPECT_EQ(Totals(read), TotalsLines(Read("links.txt")));
  // The contacts are 3 + 4 = 7, the files sent 3 + 1 = 4 and the files received 2 + 0 = 2. The
  // sessions and the 95 seconds come from 3/15 alone, and 3/14 adds to none of these. The search
  // is on the raw text, so it also fixes the order of the keys and the absence of spaces.
  const std::string json = Read("links.json");
  // 1:234/56.7 knows sessions from one day and files from two.
  EXPECT_NE(json.find(R"("contacts":7,"sessions":{"in_ok":1,"in_failed":0,"out_ok":1,)"
                      R"("out_failed":1,"calls_unanswered":2,"failed_refused":1,)"
                      R"("failed_timed_out":0,"failed_password":0,"failed_other":0},)"
                      R"("files":{"sent":4,"received":2},"seconds_online":95,)"
                      R"("last_seen":"1994-03-16"})"),
            std::string::npos)
      << json;
}

TEST_F(JsonE2eTest, StandardOutputIsTheDocumentAlone) {
  StoreExample();
  const RunResult r = Run({"--json=-", "-S-", "1/1/97", "1/31/97"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // json.tool reads the saved output by its path and refuses text before or after the document, so
  // a banner or a message on standard output would fail here.
  Write("out.json", r.out);
  Python({"-m", "json.tool", Path("out.json"), Path("pretty.json")});
  EXPECT_EQ(r.out.rfind("{\"lumatrak_json\":1,", 0), 0u);
  EXPECT_EQ(r.out.substr(r.out.size() - 3), "}}\n");
}

// The clash must be found from the options alone, before the harvest. An error raised only when
// the outputs are written would already have left an index behind.
TEST_F(JsonE2eTest, CsvAndJsonBothOnStandardOutputStopBeforeAnything) {
  CopyExample();
  const RunResult r = Run({"--json=-", "--csv=-", "-S-", "3/1/94", "3/31/94"});
  EXPECT_EQ(r.exit_code, 156);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("--csv=- and --json=-"), std::string::npos) << r.err;
  EXPECT_FALSE(Exists("LMTRK94.IDX"));  // nothing harvested
}

// --- the summary -----------------------------------------------------

TEST_F(OutputsE2eTest, SummaryOfGeneratedYearsFitsTheTerminalAndFindsTheBusiestDays) {
  WriteWholeFile(Path("gen.log"), GenerateLog({.seed = 11}, 3u << 20));
  // The summary goes to standard output and the CSV to a file, so the two can be compared without
  // a second run.
  std::vector<std::string> args = {"-Lgen.log", "-S-", "--summary=-", "--csv=years.csv"};
  args.insert(args.end(), kWholeRange.begin(), kWholeRange.end());
  const RunResult r = RunBinary(LUMATRAK_BINARY, args, OptionsIn(dir_));
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::vector<std::string> lines;
  std::istringstream summary(r.out);
  for (std::string line; std::getline(summary, line);) {
    EXPECT_LE(line.size(), 80u) << line;
    lines.push_back(line);
  }
  // The CSV's bytes per day, whole numbers here.
  std::map<std::string, int64_t> bytes;
  // The CSV has a row for each system on each day, so the rows of one date are added up under that
  // date. Columns 2 and 3 are the bytes sent and received. Splitting at plain commas is enough for
  // the columns used, as a date and whole numbers hold none.
  std::istringstream csv(Read("years.csv"));
  std::string row;
  std::getline(csv, row);  // the header
  while (std::getline(csv, row)) {
    std::vector<std::string> fields;
    std::istringstream cells(row);
    for (std::string cell; std::getline(cells, cell, ',');) fields.push_back(cell);
    bytes[fields[0]] += std::stoll(fields[2]) + std::stoll(fields[3]);
  }
  ASSERT_GT(bytes.size(), 50u);  // months of days
  int64_t most = 0;
  for (const auto& [date, total] : bytes) most = std::max(most, total);
  size_t at = 0;
  while (at < lines.size() && lines[at].rfind("Busiest day ", 0) != 0) ++at;
  // When no heading is found, `at` equals lines.size() and this assertion stops the test, so the
  // reads after the heading stay inside the vector.
  ASSERT_EQ(lines.size(), at + 11) << r.out;  // the ten busiest days end it
  // Starting from the largest total lets the first line pass the same comparison as the others.
  // Equal totals may follow one another, and a date that the CSV does not have makes at() throw,
  // which fails the test.
  int64_t previous = most;
  for (size_t i = at + 1; i < lines.size(); ++i) {
    const int64_t total = bytes.at(lines[i].substr(0, 10));
    EXPECT_LE(total, previous) << lines[i];
    previous = total;
  }
  // Falling order alone would also hold for a list of quiet days, so the first entry is tied to
  // the largest total in the CSV.
  EXPECT_EQ(bytes.at(lines[at + 1].substr(0, 10)), most);
  // A line per year of the range, 1990 to 1999, and per month.
  EXPECT_EQ(lines[0], "Lumatrak summary: 1990-01-01 to 1999-12-31");
  EXPECT_EQ(lines[4].substr(0, 4), "1990");
  EXPECT_EQ(lines[13].substr(0, 4), "1999");
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& line) {
                            // Matches a month such as "1990-01 ". A busiest day such as
                            // "1990-01-05" has a '-' at index 7 and is not counted. Ten years of
                            // twelve months make the 120.
                            return line.size() > 7 && line[4] == '-' && line[7] == ' ';
                          }),
            120);
}

// --- faults ----------------------------------------------------------

// Every file operation of a run that writes the JSON and the summary fails
// in turn, at each of its calls: each file is then the previous one or the
// new one, whole, and no temporary file is left.
TEST(JsonSummaryFaultTest, EveryFaultLeavesEachFileWholeOldOrNew) {
  constexpr char kOldJson[] = "{\"the previous\":\"export\"}\n";
  constexpr char kOldSummary[] = "the previous summary\n";
  // The old export is named OUT.JSON while the run asks for out.json, so each round also checks
  // that the existing file is replaced under its own spelling.
  const auto prepare = [&](OutputsDirectory& dir) {
    dir.StoreExample();
    dir.Write("OUT.JSON", kOldJson);
    dir.Write("sum.txt", kOldSummary);
  };
  const auto run = [](OutputsDirectory& dir, std::map<std::string, std::string> env) {
    RunOptions options;
    options.env = std::move(env);
    return dir.Run({"--json=out.json", "--summary=sum.txt", "-S-", "1/5/97", "1/31/97"}, options);
  };
  std::string newJson;
  std::string newSummary;
  {
    // A run without a fault gives the new contents to compare with. They must differ from the old
    // ones, or "old or new" would say nothing about which file is there.
    OutputsDirectory clean;
    prepare(clean);
    ASSERT_EQ(run(clean, {}).exit_code, 0);
    newJson = clean.Read("OUT.JSON");
    newSummary = clean.Read("sum.txt");
    ASSERT_NE(newJson, kOldJson);
    ASSERT_NE(newSummary, kOldSummary);
  }
  int faultPoints = 0;
  int keptOld = 0;
  for (const char* op : {"open", "create", "read", "write", "seek", "fsync", "rename", "close"}) {
    // The number is the error the hook injects and also the exit code expected of a run that the
    // fault stops.
    const int error = std::string(op) == "write" ? 28 : 5;
    // Fails the first call of the operation, then the second, and so on, until a run ends without
    // reaching call k. The value for the third write is "write:3:28". The bound of 500 ends the
    // test if the fault fires every time.
    for (int k = 1;; ++k) {
      ASSERT_LT(k, 500) << op << ": the run never completed";
      const std::string context = std::string(op) + ":" + std::to_string(k);
      // A new directory for each fault, so that nothing a stopped run left behind can reach the
      // next one.
      OutputsDirectory dir;
      prepare(dir);
      const RunResult r = run(dir, {{"LUMATRAK_FAULT", context + ":" + std::to_string(error)},
                                    {"LUMATRAK_FAULT_REPORT", dir.Path("fault.txt")}});
      // The exit code cannot show that the calls are used up, because a run may survive a fault
      // that did fire. The report file tells the two apart.
      if (dir.Read("fault.txt") != "fired\n") {
        EXPECT_EQ(r.exit_code, 0) << context << r.err;
        break;
      }
      ++faultPoints;
      const std::string json = dir.Read("OUT.JSON");
      const std::string summary = dir.Read("sum.txt");
      // The two files are judged separately: a fault between them may leave the new JSON beside
      // the old summary.
      EXPECT_TRUE(json == kOldJson || json == newJson) << context << ": " << json.size();
      EXPECT_TRUE(summary == kOldSummary || summary == newSummary) << context;
      EXPECT_FALSE(dir.Exists("out.json")) << context;  // never a second spelling
      for (const auto& entry : std::filesystem::directory_iterator(dir.Path("."))) {
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << context;
      }
      // Adds 1 when the old JSON is still in place after the fault.
      keptOld += json == kOldJson;
      if (r.exit_code != 0) {
        EXPECT_EQ(r.exit_code, error) << context;
      }
    }
  }
  // These minimums keep the test from passing emptily. If the hook no longer fired, every
  // operation would leave its loop at k = 1 with no file checked; if the old JSON hardly ever
  // survived, the faults would not be striking before it is replaced.
  EXPECT_GE(faultPoints, 10);
  EXPECT_GE(keptOld, 4);
}

}  // namespace
}  // namespace lumatrak::testing
