// Two harvests at once (cron and a user) into one store: each day is stored
// once, none is lost, whatever the order in which the runs reach the files;
// the link figures beside them too.
#include <gtest/gtest.h>

#include <filesystem>

#include "e2e/e2e.h"
#include "e2e/generated_store.h"
#include "e2e/store_check.h"
#include "e2e/stored_links.h"

namespace lumatrak::testing {
namespace {

// Checks two harvest processes racing on one store against a single undisturbed run. SetUp
// harvests a generated log alone and keeps its report, its data file size and its link figures;
// each test then starts two harvests in an empty directory, waits for both and compares the same
// three results. The size shows a day lost or stored twice, while the report and link figures show
// wrong contents.
class ConcurrencyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LogGenerator generator({.seed = 11});
    std::string whole;
    // Each day goes both into the whole log and into one of the halves, so the two halves together
    // hold exactly the days of the reference run.
    for (int day = 0; day < 300; ++day) {
      std::string text;
      generator.AppendDay(&text);
      whole += text;
      (day % 2 == 0 ? even_ : odd_) += text;
    }
    WriteWholeFile(logs_ / "whole.log", whole);
    WriteWholeFile(logs_ / "even.log", even_);
    WriteWholeFile(logs_ / "odd.log", odd_);
    TempDir clean;
    reference_ = HarvestAndReportAll(clean, logs_ / "whole.log");
    ASSERT_EQ(reference_.exit_code, 0) << reference_.err;
    // Taken while `clean` still exists: its directory is local to SetUp.
    referenceRecords_ = DataBytes(clean);
    referenceLinks_ = StoredLinkFigures(clean.path());
    ASSERT_FALSE(referenceLinks_.empty());
  }

  // The bytes of all day data files: every day stored once gives the same sum.
  static uintmax_t DataBytes(const TempDir& dir) {
    uintmax_t bytes = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      const std::string name = entry.path().filename().string();
      if (name.size() > 4 && name.substr(name.size() - 4) == ".Dat") bytes += entry.file_size();
    }
    return bytes;
  }

  // Starts both harvests together and waits for both.
  static void HarvestTogether(const TempDir& dir, const std::string& first,
                              const std::string& second) {
    // Kept apart from `dir`, so that the captured output does not land in the store under test.
    TempDir scratch;
    const int a = StartBinary(LUMATRAK_BINARY, HarvestArgs(first), OptionsIn(dir), scratch / "out1",
                              scratch / "err1");
    const int b = StartBinary(LUMATRAK_BINARY, HarvestArgs(second), OptionsIn(dir),
                              scratch / "out2", scratch / "err2");
    // Both processes are already running before the first wait; waiting for one before starting
    // the other would remove the overlap.
    const RunResult ra = WaitBinary(a, scratch / "out1", scratch / "err1");
    const RunResult rb = WaitBinary(b, scratch / "out2", scratch / "err2");
    EXPECT_EQ(ra.exit_code, 0) << ra.err;
    EXPECT_EQ(rb.exit_code, 0) << rb.err;
  }

  RunResult ReportAll(const TempDir& dir) {
    std::vector<std::string> args = {"-S-", "-R"};
    args.insert(args.end(), kWholeRange.begin(), kWholeRange.end());
    return RunBinary(LUMATRAK_BINARY, args, OptionsIn(dir));
  }

  TempDir logs_;
  std::string even_;
  std::string odd_;
  RunResult reference_;
  // A total in bytes, compared with what DataBytes returns.
  uintmax_t referenceRecords_ = 0;
  std::map<std::string, LinkFigures> referenceLinks_;
};

TEST_F(ConcurrencyTest, SameLogTwiceStoresEachDayOnce) {
  // The order in which the two runs reach the files varies, so the race is repeated, each time
  // from an empty store.
  for (int round = 0; round < 3; ++round) {
    TempDir dir;
    HarvestTogether(dir, logs_ / "whole.log", logs_ / "whole.log");
    ExpectStoreWhole(dir.path());
    EXPECT_EQ(DataBytes(dir), referenceRecords_) << "round " << round;
    EXPECT_EQ(ReportAll(dir).out, reference_.out) << "round " << round;
    EXPECT_TRUE(StoredLinkFigures(dir.path()) == referenceLinks_) << "round " << round;
  }
}

TEST_F(ConcurrencyTest, DifferentLogsLoseNoDay) {
  for (int round = 0; round < 3; ++round) {
    TempDir dir;
    // Neither log holds a day of the other, so a run that overwrote the other's work would leave
    // fewer bytes than the reference.
    HarvestTogether(dir, logs_ / "even.log", logs_ / "odd.log");
    ExpectStoreWhole(dir.path());
    EXPECT_EQ(DataBytes(dir), referenceRecords_) << "round " << round;
    EXPECT_EQ(ReportAll(dir).out, reference_.out) << "round " << round;
    EXPECT_TRUE(StoredLinkFigures(dir.path()) == referenceLinks_) << "round " << round;
  }
}

}  // namespace
}  // namespace lumatrak::testing
