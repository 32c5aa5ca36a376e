// A harvest killed (SIGKILL) at a random moment loses nothing: the indexes
// stay whole and a rerun gives the report of a harvest never interrupted.
// LUMATRAK_KILL_ROUNDS sets the number of kills (tests/kill_many.sh runs
// hundreds).
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <thread>

#include "e2e/e2e.h"
#include "e2e/generated_store.h"
#include "e2e/store_check.h"

namespace lumatrak::testing {
namespace {

class KillTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    logs_ = new TempDir;
    log_ = *logs_ / "mail.log";
    WriteWholeFile(log_, GenerateLog({.seed = 7}, 16u << 20));
    TempDir clean;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(RunBinary(LUMATRAK_BINARY, HarvestArgs(log_), OptionsIn(clean)).exit_code, 0);
    harvestTime_ = std::chrono::steady_clock::now() - start;
    reference_ = new RunResult(HarvestAndReportAll(clean, log_));
    requests_ = new std::string(ReadWholeFile(clean / "FREQ.LST"));
  }
  static void TearDownTestSuite() {
    delete reference_;
    delete requests_;
    delete logs_;
  }

  static int Rounds() {
    const char* rounds = std::getenv("LUMATRAK_KILL_ROUNDS");
    return rounds ? std::atoi(rounds) : 6;
  }

  static TempDir* logs_;
  static std::string log_;
  static std::chrono::steady_clock::duration harvestTime_;
  static RunResult* reference_;
  static std::string* requests_;
};

TempDir* KillTest::logs_ = nullptr;
std::string KillTest::log_;
std::chrono::steady_clock::duration KillTest::harvestTime_;
RunResult* KillTest::reference_ = nullptr;
std::string* KillTest::requests_ = nullptr;

TEST_F(KillTest, KilledHarvestLosesNothing) {
  ASSERT_EQ(reference_->exit_code, 0) << reference_->err;
  std::mt19937 random(12345);
  const auto span = std::chrono::duration_cast<std::chrono::microseconds>(harvestTime_);
  int kills = 0;
  for (int round = 0; round < Rounds(); ++round) {
    const std::string context = "round " + std::to_string(round);
    TempDir dir;
    TempDir scratch;
    // A second kill in the rerun of every other round: a store stopped twice.
    for (int attempt = 0; attempt < 1 + round % 2; ++attempt) {
      const int pid = StartBinary(LUMATRAK_BINARY, HarvestArgs(log_), OptionsIn(dir),
                                  scratch / "out", scratch / "err");
      std::this_thread::sleep_for(std::chrono::microseconds(random() % (span.count() + 1)));
      const bool running = kill(pid, SIGKILL) == 0;
      const RunResult killed = WaitBinary(pid, scratch / "out", scratch / "err");
      if (running && killed.signal == SIGKILL) ++kills;
      ExpectStoreWhole(dir.path());
    }
    const RunResult rerun = HarvestAndReportAll(dir, log_);
    ASSERT_EQ(rerun.exit_code, 0) << context << rerun.err;
    EXPECT_EQ(rerun.out, reference_->out) << context;
    ExpectStoreWhole(dir.path());
    ExpectNoLineLost(*requests_, ReadWholeFile(dir / "FREQ.LST"), context);
  }
  std::cout << "kills survived: " << kills << " of " << Rounds() + Rounds() / 2 << " attempts\n";
  RecordProperty("kills", kills);
  // Rounds whose kill came too late stopped nothing and prove nothing.
  EXPECT_GE(kills, 1);
}

}  // namespace
}  // namespace lumatrak::testing
