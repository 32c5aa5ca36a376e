/*
 * Reads its settings from the environment in the constructor and, where a variable asks for it,
 * puts a fault-injecting file system or a fixed clock in front of the ones passed in. A fault and
 * a pause share one wrapper, and a set date and a clock step share one clock, so they can be
 * combined. Finish comes after the file work, since it reports whether the fault has fired by
 * then.
 */
#include "platform/test_hooks.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace lumatrak {
namespace {

#ifdef LUMATRAK_TEST_HOOKS
// Makes the flag file, then waits until the test removes it (or a minute
// has passed, so that a test that fails leaves no run waiting for good).
void WaitForTest(const std::string& flag) {
  // The temporary stream closes at the end of this statement, so the flag file is there before the
  // first check below.
  std::ofstream(flag) << "paused\n";
  const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (::access(flag.c_str(), F_OK) == 0 && std::chrono::steady_clock::now() < limit) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}
#endif

}  // namespace

TestHooks::TestHooks(FileSystem& fs, Clock& clock) : fs_(fs), clock_(clock) {
#ifdef LUMATRAK_TEST_HOOKS
  if (const char* fault = std::getenv("LUMATRAK_FAULT")) {
    if (const std::optional<FaultPlan> plan = ParseFaultPlan(fault)) {
      faults_ = std::make_unique<FaultInjectingFileSystem>(fs_);
      faults_->Arm(*plan);
    }
  }
  const char* pause = std::getenv("LUMATRAK_PAUSE");
  const char* flag = std::getenv("LUMATRAK_PAUSE_FLAG");
  if (pause != nullptr && flag != nullptr) {
    if (const std::optional<PausePlan> plan = ParsePausePlan(pause)) {
      if (!faults_) faults_ = std::make_unique<FaultInjectingFileSystem>(fs_);
      faults_->ArmPause(*plan, [flag = std::string(flag)] { WaitForTest(flag); });
    }
  }
  if (const char* today = std::getenv("LUMATRAK_TODAY")) {
    // "yyyy-mm-dd", or "yyyy-mm-dd hh:mm" for a time of day too.
    CalendarDate date{};
    int hour = 0;
    int minute = 0;
    const int read =
        std::sscanf(today, "%d-%d-%d %d:%d", &date.year, &date.month, &date.day, &hour, &minute);
    // Four numbers are an hour without its minutes: "1997-03-01 12" sets no date at all.
    if (read == 3 || read == 5) {
      fixed_clock_ = std::make_unique<FixedClock>(date);
      fixed_clock_->SetTimeOfDay(hour, minute);
    }
  }
  if (const char* step = std::getenv("LUMATRAK_CLOCK_STEP_MS")) {
    long ms = 0;
    if (std::sscanf(step, "%ld", &ms) == 1 && ms > 0) {
      // A step without a set date holds the date at today's.
      if (!fixed_clock_) fixed_clock_ = std::make_unique<FixedClock>(clock_.Today());
      fixed_clock_->SetMonotonic(clock_.Monotonic());
      fixed_clock_->SetMonotonicStep(std::chrono::milliseconds(ms));
    }
  }
#endif
}

void TestHooks::Finish() {
#ifdef LUMATRAK_TEST_HOOKS
  const char* report = std::getenv("LUMATRAK_FAULT_REPORT");
  if (faults_ && report != nullptr) {
    std::ofstream(report) << (faults_->fired() ? "fired\n" : "not fired\n");
  }
#endif
}

}  // namespace lumatrak
