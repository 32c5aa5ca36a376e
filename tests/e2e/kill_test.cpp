// A harvest killed (SIGKILL) at a random moment loses nothing: the indexes
// stay whole and a rerun gives the report, and the link figures, of a
// harvest never interrupted.
// LUMATRAK_KILL_ROUNDS sets the number of kills (tests/kill_many.sh runs
// hundreds).
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <random>
#include <thread>

#include "e2e/e2e.h"
#include "e2e/generated_store.h"
#include "e2e/store_check.h"
#include "e2e/stored_links.h"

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
    links_ = new std::map<std::string, LinkFigures>(StoredLinkFigures(clean.path()));
  }
  static void TearDownTestSuite() {
    delete reference_;
    delete requests_;
    delete links_;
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
  static std::map<std::string, LinkFigures>* links_;
};

TempDir* KillTest::logs_ = nullptr;
std::string KillTest::log_;
std::chrono::steady_clock::duration KillTest::harvestTime_;
RunResult* KillTest::reference_ = nullptr;
std::string* KillTest::requests_ = nullptr;
std::map<std::string, LinkFigures>* KillTest::links_ = nullptr;

TEST_F(KillTest, KilledHarvestLosesNothing) {
  ASSERT_EQ(reference_->exit_code, 0) << reference_->err;
  std::mt19937 random(12345);
  // A kill falls at a random moment within this bound. The first harvest's
  // time, measured once, can overstate the others' (a busy machine, a cold
  // cache): a kill that came after the harvest ended halves the bound.
  int64_t bound = std::chrono::duration_cast<std::chrono::microseconds>(harvestTime_).count() + 1;
  int kills = 0;
  int attempts = 0;
  const auto killOnce = [&](const TempDir& dir, const TempDir& scratch) {
    ++attempts;
    const int pid = StartBinary(LUMATRAK_BINARY, HarvestArgs(log_), OptionsIn(dir), scratch / "out",
                                scratch / "err");
    std::this_thread::sleep_for(std::chrono::microseconds(random() % bound));
    const bool running = kill(pid, SIGKILL) == 0;
    const RunResult killed = WaitBinary(pid, scratch / "out", scratch / "err");
    if (running && killed.signal == SIGKILL) {
      ++kills;
    } else {
      bound = std::max<int64_t>(bound / 2, 1000);
    }
    ExpectStoreWhole(dir.path());
  };
  const auto checkRerun = [&](const TempDir& dir, const std::string& context) {
    const RunResult rerun = HarvestAndReportAll(dir, log_);
    ASSERT_EQ(rerun.exit_code, 0) << context << rerun.err;
    EXPECT_EQ(rerun.out, reference_->out) << context;
    ExpectStoreWhole(dir.path());
    ExpectNoLineLost(*requests_, ReadWholeFile(dir / "FREQ.LST"), context);
    EXPECT_TRUE(StoredLinkFigures(dir.path()) == *links_) << context;
  };
  for (int round = 0; round < Rounds(); ++round) {
    TempDir dir;
    TempDir scratch;
    // A second kill in the rerun of every other round: a store stopped twice.
    for (int attempt = 0; attempt < 1 + round % 2; ++attempt) killOnce(dir, scratch);
    checkRerun(dir, "round " + std::to_string(round));
  }
  // Rounds whose kill came too late stopped nothing and prove nothing: a
  // machine that ran every harvest quicker than the bound gets more tries.
  for (int extra = 0; kills == 0 && extra < 10; ++extra) {
    TempDir dir;
    TempDir scratch;
    killOnce(dir, scratch);
    checkRerun(dir, "extra round " + std::to_string(extra));
  }
  std::cout << "kills survived: " << kills << " of " << attempts << " attempts\n";
  RecordProperty("kills", kills);
  EXPECT_GE(kills, 1);
}

}  // namespace
}  // namespace lumatrak::testing
