#pragma once

#include <pthread.h>
#include <signal.h>

#include <mutex>
#include <string>

namespace lumatrak {

// SIGTERM, SIGINT and SIGHUP (`timeout` in a cron line, Ctrl-C, a closed
// terminal) end the program as they always did, but first remove the
// temporary files it was writing, so that only SIGKILL or a power cut can
// leave one behind. While this object lives the signals are blocked in every
// thread and taken by one thread of their own, which may then wait for a
// file operation under way. Make it first in main, before any other thread
// starts: threads keep the signals blocked that their creator had. A signal
// the program was started ignoring (as under nohup) stays ignored.
class TerminationSignals {
 public:
  TerminationSignals();
  // Stops the thread, so that the program ends with one thread, and lets a
  // signal that came meanwhile end it as it would.
  ~TerminationSignals();
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

 private:
  sigset_t signals_;
  pthread_t thread_{};
  bool started_ = false;
};

// The temporary files to remove on a termination signal, as the real file
// system creates, renames and removes them. Each change is made under
// Guard() together with the file operation it stands for, so the signal's
// thread never finds a file made but not yet added.
class TemporaryFiles {
 public:
  static std::unique_lock<std::mutex> Guard();
  // Under the guard.
  static void Add(const std::string& path);
  static void Drop(const std::string& path);
};

}  // namespace lumatrak
