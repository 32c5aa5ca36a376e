/*
 * Polls a started program until it exits or a deadline passes, then gathers its exit state, peak
 * memory and output. The output goes to scratch files, not pipes, so a program that writes much
 * cannot block while nobody reads.
 */
#include "support/bounded_run.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "support/temp_dir.h"

namespace lumatrak::testing {

BoundedResult RunBounded(const std::string& program, const std::vector<std::string>& args,
                         const RunOptions& options, int seconds) {
  TempDir scratch;
  const std::string out = scratch / "stdout";
  const std::string err = scratch / "stderr";
  RunOptions own = options;
  own.detach_terminal = true;  // setsid: the program leads a process group of its own
  const int pid = StartBinary(program, args, own, out, err);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  BoundedResult result;
  int status = 0;
  struct rusage usage {};
  for (;;) {
    const pid_t done = wait4(pid, &status, WNOHANG, &usage);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) break;
    if (std::chrono::steady_clock::now() >= deadline) {
      result.timedOut = true;
      kill(-pid, SIGKILL);
      // SIGKILL cannot be caught, so this blocking wait ends soon; a program that exited just
      // before the kill still yields its own exit code.
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(-pid, SIGKILL);  // helpers the program left behind; ESRCH when there are none
  result.run.max_rss_kb = usage.ru_maxrss;
  if (WIFEXITED(status)) result.run.exit_code = WEXITSTATUS(status);
  // A program ended by the deadline's kill gives 9 here.
  if (WIFSIGNALED(status)) result.run.signal = WTERMSIG(status);
  result.run.out = ReadWholeFile(out);
  result.run.err = ReadWholeFile(err);
  return result;
}

}  // namespace lumatrak::testing
