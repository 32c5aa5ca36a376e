#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>

#include "e2e/e2e.h"

namespace lumatrak::testing {
namespace {

// Two days of 1994 with a day missing between them, and one of 1995.
constexpr char kLog[] =
    "03/14/94 10:22  1:234/56 connected\r\n"
    "03/14/94 10:23  TX -S: 500b, 00:03, 166 cps\r\n"
    "03/14/94 11:05  2:502/123.4 connected\r\n"
    "03/14/94 11:05  RX -R: 1024b, 00:10, 102 cps\r\n"
    "03/16/94 09:00  1:234/56 connected\r\n"
    "03/16/94 09:00  RX -R: 1b, 00:01, 1 cps\r\n"
    "01/02/95 09:00  1:234/56 connected\r\n"
    "01/02/95 09:00  RX -R: 1b, 00:01, 1 cps\r\n";

// A day the store does not hold yet: a look at the store must not harvest it.
constexpr char kNewDay[] =
    "01/03/95 09:00  1:1/1 connected\r\n"
    "01/03/95 09:00  RX -R: 5b, 00:05, 1 cps\r\n";

class CheckListE2eTest : public E2eTest {
 protected:
  RunOptions Options() {
    RunOptions options;
    options.env["LUMATRAK_TODAY"] = "2024-06-01";
    return options;
  }

  void HarvestStore() {
    Write("MQ.LOG", kLog);
    ASSERT_EQ(Run({"-S-"}, Options()).exit_code, 0);
    // Gone, to show that a look at the store takes no lock.
    std::filesystem::remove(Path("LMTRK.LCK"));
    Write("MQ.LOG", std::string(kLog) + kNewDay);
  }

  // Every name in the directory with its bytes and time of last change.
  std::map<std::string, std::pair<std::string, std::filesystem::file_time_type>> Snapshot() {
    std::map<std::string, std::pair<std::string, std::filesystem::file_time_type>> files;
    for (const auto& entry : std::filesystem::directory_iterator(Path(""))) {
      const std::string name = entry.path().filename().string();
      files[name] = {Read(name), entry.last_write_time()};
    }
    return files;
  }
};

TEST_F(CheckListE2eTest, WholeStore) {
  HarvestStore();
  const auto before = Snapshot();
  const RunResult result =
      Run({"--list", "--check", "-S-", "-Rreport.txt", "1/1/94", "12/31/95"}, Options());
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out,
            "1994: 2 days stored, 1994-03-14 to 1994-03-16, 1 day missing\n"
            "  missing: 1994-03-15\n"
            "1995: 1 day stored, 1995-01-02\n"
            "\n"
            "1994: 2 days stored, 2 systems, 3 records; sent 500b in 00:03, received 1025b in "
            "00:11\n"
            "1995: 1 day stored, 1 system, 1 record; sent 0b in 00:00, received 1b in 00:01\n"
            "The store is whole: 2 years checked.\n");
  EXPECT_EQ(result.err, "");
  // No harvest, no report, no lock: the directory is as it was.
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(CheckListE2eTest, DamagedStore) {
  HarvestStore();
  // The day data file of 1994 loses its last record.
  const std::string data = Read("LMTRK94.Dat");
  Write("LMTRK94.Dat", data.substr(0, data.size() - 27));
  const auto before = Snapshot();

  const RunResult check = Run({"--check"}, Options());
  EXPECT_EQ(check.exit_code, 157) << check.err;
  EXPECT_EQ(check.out,
            "1994: 2 days stored, 2 systems, 2 records; sent 500b in 00:03, received 1024b in "
            "00:10\n"
            // The link figures of the lost record stay behind it.
            "  harmless: 1 record of LMTRK94.LNK after the last of LMTRK94.Dat (left by an "
            "interrupted run; the next day stored overwrites them)\n"
            "  damaged: 1994-03-16 names records 3..3 but LMTRK94.Dat holds 2 records\n"
            "1995: 1 day stored, 1 system, 1 record; sent 0b in 00:00, received 1b in 00:01\n"
            "The store is damaged in 1 of 2 years.\n");

  // The list reads only the indexes, which are whole.
  const RunResult list = Run({"--list"}, Options());
  EXPECT_EQ(list.exit_code, 0) << list.err;
  EXPECT_EQ(Snapshot(), before);
}

}  // namespace
}  // namespace lumatrak::testing
