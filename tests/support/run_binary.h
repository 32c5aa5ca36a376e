#pragma once

#include <map>
#include <string>
#include <vector>

namespace lumatrak::testing {

struct RunResult {
  int exit_code = -1;  // -1 when killed by a signal
  int signal = 0;
  long max_rss_kb = 0;  // peak resident memory of the program
  std::string out;
  std::string err;
};

struct RunOptions {
  std::string directory;                   // working directory
  std::map<std::string, std::string> env;  // added to the environment
  std::string input;                       // standard input
  std::string input_file;                  // or this file as standard input
  bool detach_terminal = true;             // run in a new session, without /dev/tty
  bool as_nobody = false;                  // when run by root, drop to user nobody
  long address_space_limit = 0;            // RLIMIT_AS in bytes; 0 leaves it as it is
  // Signals the program starts ignoring (SIGHUP: as under nohup); SIGTERM,
  // SIGINT and SIGHUP otherwise start with their default action.
  std::vector<int> ignored_signals;
};

// Runs a program and waits for it; standard output and error are captured.
RunResult RunBinary(const std::string& program, const std::vector<std::string>& args,
                    const RunOptions& options);

// Starts a program without waiting; returns its process id. Output goes to
// the given files.
int StartBinary(const std::string& program, const std::vector<std::string>& args,
                const RunOptions& options, const std::string& out_path,
                const std::string& err_path);

// Waits for a started program.
RunResult WaitBinary(int pid, const std::string& out_path, const std::string& err_path);

}  // namespace lumatrak::testing
