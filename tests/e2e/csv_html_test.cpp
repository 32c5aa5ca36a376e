// The CSV read back by a real CSV reader (Python's csv module): its rows are
// the store's, and their sums are the text report's totals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/generated_store.h"
#include "e2e/outputs_e2e.h"
#include "store/format.h"
#include "store/year_index.h"
#include "support/bounded_run.h"

namespace lumatrak::testing {
namespace {

// Reads the CSV with the csv module, checks its header and the form of
// every field, sums each column exactly (fractions) and prints the rows and
// the totals block as the text report writes it.
constexpr char kReadBack[] = R"PY(
from report_formats import data, duration
import csv, sys
from fractions import Fraction

with open(sys.argv[1], newline='') as f:
    rows = list(csv.reader(f, strict=True))
assert rows[0] == ['date', 'address', 'bytes_sent', 'bytes_received',
                   'seconds_sent', 'seconds_received', 'sessions_in_ok',
                   'sessions_in_failed', 'sessions_out_ok', 'sessions_out_failed',
                   'calls_unanswered', 'files_sent', 'files_received',
                   'seconds_online'], rows[0]
systems = set()
sent = received = Fraction(0)
seconds = 0
previous = None
for row in rows[1:]:
    date, address, s, r, ss, rs = row[:6]
    links = row[6:]
    assert len(links) == 8, row
    assert all(x == '' or x.isdigit() for x in links), row  # empty where not known
    assert len(date) == 10 and date[4] == '-' and date[7] == '-', date
    zone, rest = address.split(':')
    net, rest = rest.split('/')
    node, point = rest.split('.')
    key = (date, int(zone), int(net), int(node), int(point))
    assert previous is None or key > previous, (previous, key)  # date, then address order
    previous = key
    systems.add(address)
    sent += Fraction(s)
    received += Fraction(r)
    seconds += int(ss) + int(rs)
    print('row', date, address, s, r, ss, rs)

print('rows', len(rows) - 1)
print('  Systems Contacted - %d' % len(systems))
print('  Connect Time      - ' + duration(seconds))
print('  Data Sent         - ' + data(sent))
print('  Data Received     - ' + data(received))
)PY";

// Runs the program to write a CSV, has a Python script read it back, and compares what the script
// prints with the text report or with known values. The script prints its row lines first, then
// one "rows N" line, then four lines of totals; the tests pick lines by that order.
class CsvE2eTest : public OutputsE2eTest {
 protected:
  // A skip here returns before the scripts are written, and the test body does not run. Both files
  // go into one directory because Python looks for imported modules beside the script it runs.
  void SetUp() override {
    if (!FileExists(kPython)) {
      GTEST_SKIP() << "python3 is not installed: the CSV is not read back (.ci/run installs it)";
    }
    Write("read_back.py", kReadBack);
    Write(kReportFormatsName, kReportFormats);
  }

  // What the reader prints about a CSV of the test's directory.
  std::vector<std::string> ReadBack(const std::string& csv) {
    RunOptions options;
    options.directory = dir_.path();
    const BoundedResult r = RunBounded(kPython, {Path("read_back.py"), Path(csv)}, options, 60);
    EXPECT_FALSE(r.timedOut);
    // A failed assert in the script ends it with a nonzero exit code, and the offending row or key
    // is in the error text shown here.
    EXPECT_EQ(r.run.exit_code, 0) << r.run.err;
    std::vector<std::string> lines;
    // Splits the output into lines without their newlines. Python's print ends each line with one,
    // so after the last line `at` equals the size and the loop stops.
    for (size_t at = 0; at < r.run.out.size();) {
      const size_t end = r.run.out.find('\n', at);
      lines.push_back(r.run.out.substr(at, end - at));
      at = end + 1;
    }
    return lines;
  }

  // The four totals are the last thing printed. The caller must pass at least four lines, or the
  // start iterator would lie before the beginning.
  static std::vector<std::string> Totals(const std::vector<std::string>& readBack) {
    return std::vector<std::string>(readBack.end() - 4, readBack.end());
  }
};

TEST_F(CsvE2eTest, WorkedExampleStoreRowsAndTotals) {
  StoreExample();
  const RunResult r = Run({"--csv=example.csv", "-Rrep.txt", "-S-", "1/5/97", "1/31/97"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::vector<std::string> read = ReadBack("example.csv");
  // Two rows and their count, in the script's order. The connect time compared below adds both
  // seconds columns of both rows: 3 + 59 + 75 + 3725 = 3862 seconds.
  EXPECT_EQ(
      std::vector<std::string>(read.begin(), read.begin() + 3),
      (std::vector<std::string>{"row 1997-01-05 1:234/56.7 900 61440 3 59",
                                "row 1997-01-05 2:502/123.0 1572864 2097152 75 3725", "rows 2"}));
  // The script adds up the CSV's rows itself, so a row missing from the CSV or a rounded value can
  // show up as a difference from the report's own totals.
  EXPECT_EQ(Totals(read), TotalsLines(Read("rep.txt")));
}

TEST_F(CsvE2eTest, HarvestedExampleInTheSameRun) {
  CopyExample();
  // The example is only copied in, not stored beforehand, so this one run has to harvest the days
  // before it can write them to the CSV and the report.
  const RunResult r = Run({"--csv=March.csv", "-Rrep.txt", "-S-", "3/1/94", "3/31/94"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::vector<std::string> read = ReadBack("March.csv");
  // The fifth line from the end is the row count, just before the four totals.
  EXPECT_EQ(read[read.size() - 5], "rows 7");
  EXPECT_EQ(Totals(read), TotalsLines(Read("rep.txt")));
}

TEST_F(CsvE2eTest, GeneratedYearsWithAddressLists) {
  WriteWholeFile(Path("gen.log"), GenerateLog({.seed = 5}, 3u << 20));
  // Zone 2 stands in both lists, which tests that the ignore list wins over the list of wanted
  // addresses. Of zone 1, three nets are ignored and the rest must remain.
  Write("only.lst", "1:ALL 2:ALL\r\n");
  Write("ign.lst", "1:100/ALL 1:101/ALL 1:102/ALL 2:ALL\r\n");
  RunOptions options = OptionsIn(dir_);
  std::vector<std::string> args = {"-Lgen.log",       "-S-",        "-Xonly.lst", "-Iign.lst",
                                   "--csv=years.csv", "-Ryears.txt"};
  args.insert(args.end(), kWholeRange.begin(), kWholeRange.end());
  const RunResult r = RunBinary(LUMATRAK_BINARY, args, options);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::vector<std::string> read = ReadBack("years.csv");
  // Also keeps the loop below from passing merely because the lists filtered out nearly
  // everything.
  ASSERT_GT(read.size(), 1000u);  // years of days
  EXPECT_EQ(Totals(read), TotalsLines(Read("years.txt")));
  for (const std::string& line : read) {
    // Passes over the "rows N" line and the totals, which carry no address.
    if (line.rfind("row ", 0) != 0) continue;
    // The address starts at position 15, after "row " (4 characters), the date (10) and a space,
    // and runs to the next space.
    const std::string address = line.substr(15, line.find(' ', 15) - 15);
    EXPECT_EQ(address.rfind("1:", 0), 0u) << line;  // zone 2 is ignored, others not listed
    EXPECT_NE(address.rfind("1:100/", 0), 0u) << line;
  }
}

TEST_F(CsvE2eTest, FractionsAndHugeValuesAreWrittenExactly) {
  // A store no harvest of whole byte counts writes: a fraction, a value
  // above 2^53 and one near the top of the 6-byte real's range.
  const uint64_t hidden = uint64_t{1} << 39;
  // The files are built by hand. In the values below, the number is the third argument of
  // FromParts times 2^(second argument - 168), and each third argument has bit 39 set as its
  // highest bit.
  std::string data;
  for (const DayRecord& record : {DayRecord{{1, 1, 1, 0},
                                            Real6::FromParts(false, 139, uint64_t{9873} << 26),
                                            Real6::FromParts(false, 182, hidden | 1),
                                            1,
                                            2},
                                  DayRecord{{1, 1, 2, 0},
                                            Real6::FromParts(false, 120, hidden | 3),
                                            Real6::FromParts(false, 250, hidden),
                                            3,
                                            4}}) {
    // Records are appended back to back at their fixed size, so their order here is their position
    // in the data file.
    uint8_t bytes[kDayRecordSize];
    record.Encode(bytes);
    data.append(reinterpret_cast<const char*>(bytes), kDayRecordSize);
  }
  YearIndex index;
  // The entry for 5 January covers both records; no other day is given any.
  index.At(1, 5) = {1, 2};
  uint8_t bytes[kYearIndexSize];
  index.Encode(bytes);
  // The 97 in both file names has to match the year of the range asked for below, and the index
  // has to fit the data file written next.
  Write("LMTRK97.IDX", std::string(reinterpret_cast<const char*>(bytes), kYearIndexSize));
  Write("LMTRK97.Dat", data);
  const RunResult r = Run({"--csv=exact.csv", "-S-", "1/5/97", "1/5/97"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::vector<std::string> read = ReadBack("exact.csv");
  // Stops the test here if rows are missing, since the next checks index into the vector.
  ASSERT_GE(read.size(), 2u);
  // 9873 * 2^26 * 2^-29 = 9873 / 8 = 1234.125, and (2^39 + 1) * 2^14 = 2^53 + 16384 =
  // 9007199254757376. Comparing the digits as text catches rounding or an exponent form that a
  // numeric comparison could let through.
  EXPECT_EQ(read[0], "row 1997-01-05 1:1/1.0 1234.125 9007199254757376 1 2");
  // (2^39 + 3) * 2^-48 and 2^39 * 2^82 = 2^121.
  EXPECT_EQ(read[1],
            "row 1997-01-05 1:1/2.0 0.001953125000010658141036401502788066864013671875 "
            "2658455991569831745807614120560689152 3 4");
}

}  // namespace
}  // namespace lumatrak::testing
