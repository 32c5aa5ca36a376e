/*
 * Runs a program as a child process with its standard streams bound to files, so that a test can
 * check output, exit code, signal and peak memory. StartBinary forks and prepares the child up to
 * execv; WaitBinary reaps that pid and reads both output files back. RunBinary joins the two and
 * keeps the scratch directory alive until the files are read. A caller using the halves separately
 * passes the same two paths to both.
 */
#include "support/run_binary.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include "support/temp_dir.h"

namespace lumatrak::testing {

int StartBinary(const std::string& program, const std::vector<std::string>& args,
                const RunOptions& options, const std::string& out_path,
                const std::string& err_path) {
  TempDir scratch;
  std::string in_path = options.input_file;
  if (in_path.empty()) {
    in_path = scratch / "stdin";
    WriteWholeFile(in_path, options.input);
  }
  const int in = open(in_path.c_str(), O_RDONLY);  // stays readable after the unlink below
  std::vector<std::string> argv_storage{program};
  argv_storage.insert(argv_storage.end(), args.begin(), args.end());
  // These pointers lead into argv_storage, so it has to be complete first: growing it later could
  // move the strings.
  std::vector<char*> argv;
  for (std::string& a : argv_storage) argv.push_back(a.data());
  argv.push_back(nullptr);

  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  // The child leaves by execv or _exit, so no destructor runs in it and the parent's scratch
  // directory is not removed twice. Exit codes tell the checked steps apart: 126 chdir, 125
  // dropping root, 124 memory limit, 127 execv.
  if (pid == 0) {
    if (options.detach_terminal) setsid();
    // The signals that end a run start as a shell that ignores nothing would
    // start them (a test run started in the background may ignore SIGINT).
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = SIG_DFL;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
    // Ignored signals survive execv. This comes after the defaults, so a SIGHUP listed in
    // ignored_signals ends up ignored.
    action.sa_handler = SIG_IGN;
    for (const int signal : options.ignored_signals) sigaction(signal, &action, nullptr);
    // Opened before chdir and before root is dropped: relative paths mean the caller's directory,
    // and nobody needs no write access there.
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    if (!options.directory.empty() && chdir(options.directory.c_str()) != 0) _exit(126);
    for (const auto& [name, value] : options.env) setenv(name.c_str(), value.c_str(), 1);
    if (options.as_nobody && geteuid() == 0) {
      constexpr gid_t kNobody = 65534;
      // Groups go before the user, since after setuid the process no longer has the right to
      // change them.
      if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(125);
    }
    if (options.address_space_limit > 0) {
      const rlim_t bytes = static_cast<rlim_t>(options.address_space_limit);
      const struct rlimit limit { bytes, bytes };
      if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(124);
    }
    // There is no PATH search, and a relative program path counts from options.directory.
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  close(in);
  return pid;
}

RunResult WaitBinary(int pid, const std::string& out_path, const std::string& err_path) {
  int status = 0;
  struct rusage usage {};
  while (wait4(pid, &status, 0, &usage) < 0) {
  }
  RunResult result;
  result.max_rss_kb = usage.ru_maxrss;
  // The field that does not apply keeps its default: exit 3 gives exit_code 3 and signal 0,
  // SIGKILL gives -1 and 9.
  if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  result.out = ReadWholeFile(out_path);
  result.err = ReadWholeFile(err_path);
  return result;
}

RunResult RunBinary(const std::string& program, const std::vector<std::string>& args,
                    const RunOptions& options) {
  TempDir scratch;
  const std::string out = scratch / "stdout";
  const std::string err = scratch / "stderr";
  return WaitBinary(StartBinary(program, args, options, out, err), out, err);
}

}  // namespace lumatrak::testing
