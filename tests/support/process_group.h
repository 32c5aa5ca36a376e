#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/run_binary.h"

namespace lumatrak::testing {

// A program started by a test in a process group of its own (it leads the
// group: setsid), so that it and the children it forks (a daemon's sessions)
// can be stopped together by its pid and nothing else is touched. Every wait
// is bounded; the destructor stops the group if it still runs.
class ProcessGroup {
 public:
  ProcessGroup(const std::string& program, const std::vector<std::string>& args,
               const RunOptions& options, const std::string& output_path);
  ~ProcessGroup();
  ProcessGroup(const ProcessGroup&) = delete;
  ProcessGroup& operator=(const ProcessGroup&) = delete;

  int pid() const { return pid_; }

  // Waits up to `seconds` for the leader to exit; its exit code, -1 when a
  // signal ended it, or nullopt when it still runs.
  std::optional<int> WaitForExit(double seconds);

  // Sends `signal` to the group, waits up to `seconds` for the leader, then
  // kills the group outright. Returns the leader's exit code as above.
  std::optional<int> Stop(int signal, double seconds);

 private:
  int pid_;
  bool reaped_ = false;
  int code_ = 0;
};

// Sleeps in short steps until `condition` holds or `seconds` pass; returns
// whether it held.
template <typename Condition>
bool WaitUntil(Condition condition, double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// A TCP port on 127.0.0.1 that no socket holds now (the kernel's choice).
int FreeLoopbackPort();

}  // namespace lumatrak::testing
