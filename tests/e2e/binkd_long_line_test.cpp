// binkd lines of any length through the real binary: a file name of the
// remote's choosing takes a transfer line past 255 bytes, and the figures at
// its end must still be booked, from a log on the disk, a compressed one and
// one on standard input (copied aside as it is read); a line of megabytes is
// read in memory that stays small.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "e2e/e2e.h"
#include "support/bounded_run.h"
#include "support/temp_dir.h"

namespace lumatrak::testing {
namespace {

constexpr int kSeconds = 120;

std::string Line(const std::string& message) {
  return "+ 16 Dec 18:18:56 [6428] " + message + "\n";
}

// Writes a log of a received file of a long name beside one of a short
// name, and a file sent from a long path; compressed or not. The name is
// written a megabyte at a time: the peak memory reported for a program
// counts what the test held when it started it, so the test holds no long
// line whole either.
void WriteLog(const std::string& path, size_t nameLength, bool compressed) {
  const gzFile file = gzopen(path.c_str(), compressed ? "wb" : "wbT");
  ASSERT_NE(file, nullptr);
  const auto write = [&](const std::string& text) {
    ASSERT_EQ(gzwrite(file, text.data(), static_cast<unsigned>(text.size())),
              static_cast<int>(text.size()));
  };
  write("  16 Dec 18:18:50 [6427] BEGIN, binkd/1.1a-115/Linux -s /etc/binkd/binkd.cfg\n");
  write("+ 16 Dec 18:18:56 [6428] rcvd: ");
  const std::string piece(size_t{1} << 20, 'x');
  for (size_t left = nameLength; left > 0; left -= std::min(left, piece.size())) {
    write(piece.substr(0, std::min(left, piece.size())));
  }
  write(".zip (5000000, 5000000.00 CPS, 2:5020/2@fidonet)\n");
  write(Line("rcvd: short.pkt (1000, 1000.00 CPS, 2:5020/2@fidonet)"));
  write(Line("sent: /var/spool/ftn/" + std::string(300, 'd') +
             "/out.pkt (7000, 7000.00 CPS, 2:5020/2@fidonet)"));
  ASSERT_EQ(gzclose(file), Z_OK);
}

constexpr char kStored[] =
    "date,address,bytes_sent,bytes_received,seconds_sent,seconds_received,sessions_in_ok,"
    "sessions_in_failed,sessions_out_ok,sessions_out_failed,calls_unanswered,files_sent,"
    "files_received,seconds_online\r\n"
    "2024-12-16,2:5020/2.0,7000,5001000,1,2,0,0,0,0,0,1,2,0\r\n";

enum class Source { kFile, kCompressed, kStandardInput };

struct LongLineCase {
  const char* name;
  Source source;
  size_t nameLength;
  friend void PrintTo(const LongLineCase& c, std::ostream* os) { *os << c.name; }
};

class BinkdLongLineTest : public E2eTest, public ::testing::WithParamInterface<LongLineCase> {
 protected:
  void SetDate(const std::string& name) { SetFileDate(Path(name), 2024, 12, 20); }

  TempDir input_;
};

TEST_P(BinkdLongLineTest, TransferOfALongLineIsBooked) {
  const LongLineCase& c = GetParam();
  RunOptions options;
  options.directory = dir_.path();
  options.env["LUMATRAK_TODAY"] = "2025-06-01";
  std::vector<std::string> args = {LUMATRAK_BINARY, "-S-", "--csv=-", "12/1/24", "12/31/24"};
  switch (c.source) {
    case Source::kFile:
      ASSERT_NO_FATAL_FAILURE(WriteLog(Path("binkd"), c.nameLength, false));
      ASSERT_NO_FATAL_FAILURE(SetDate("binkd"));
      args.push_back("--log=binkd");
      break;
    case Source::kCompressed:
      ASSERT_NO_FATAL_FAILURE(WriteLog(Path("binkd.1.gz"), c.nameLength, true));
      ASSERT_NO_FATAL_FAILURE(SetDate("binkd.1.gz"));
      args.push_back("--log=binkd.1.gz");
      break;
    case Source::kStandardInput:
      // Dated from today; the file is not in the program's directory.
      ASSERT_NO_FATAL_FAILURE(WriteLog(input_.path() + "/binkd", c.nameLength, false));
      options.input_file = input_.path() + "/binkd";
      args.push_back("-L");
      break;
  }
  const BoundedResult r = RunBounded(args[0], {args.begin() + 1, args.end()}, options, kSeconds);
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.run.exit_code, 0) << r.run.err;
  EXPECT_EQ(r.run.out, kStored);
#if !defined(__SANITIZE_ADDRESS__)
  // No line is copied whole: a line of 64 megabytes leaves memory small.
  EXPECT_LT(r.run.max_rss_kb, 32 * 1024);
#endif
}

// A name that takes its line past 255 bytes, and one of megabytes.
constexpr size_t kLongName = 200;
constexpr size_t kMegabytes = size_t{64} << 20;

INSTANTIATE_TEST_SUITE_P(
    Cases, BinkdLongLineTest,
    ::testing::Values(LongLineCase{"File", Source::kFile, kLongName},
                      LongLineCase{"Compressed", Source::kCompressed, kLongName},
                      LongLineCase{"StandardInput", Source::kStandardInput, kLongName},
                      LongLineCase{"FileOfMegabytes", Source::kFile, kMegabytes},
                      LongLineCase{"CompressedOfMegabytes", Source::kCompressed, kMegabytes},
                      LongLineCase{"StandardInputOfMegabytes", Source::kStandardInput, kMegabytes}),
    [](const ::testing::TestParamInfo<LongLineCase>& info) { return info.param.name; });

}  // namespace
}  // namespace lumatrak::testing
