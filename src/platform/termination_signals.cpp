#include "platform/termination_signals.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <vector>

namespace lumatrak {
namespace {

struct Registry {
  std::mutex mutex;
  std::vector<std::string> paths;
};

// Never destroyed: the signal's thread may use it while the program exits.
Registry& TheRegistry() {
  static Registry* const registry = new Registry;
  return *registry;
}

std::atomic<bool> stopping = false;

// Removes the temporary files and ends the program by `signal`.
[[noreturn]] void EndBy(int signal) {
  // The guard is kept to the end: no temporary file is made after this.
  Registry& registry = TheRegistry();
  registry.mutex.lock();
  for (const std::string& path : registry.paths) ::unlink(path.c_str());
  // The default action, delivered to this thread alone once unblocked here.
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal);
  _exit(128 + signal);  // not reached
}

void* TakeSignals(void* signals) {
  for (;;) {
    siginfo_t info{};
    const int signal = sigwaitinfo(static_cast<const sigset_t*>(signals), &info);
    if (signal < 0) continue;  // EINTR
    // The program's own call to stop (sent by this process; glibc reports
    // a signal to a thread as SI_USER), not a signal from outside.
    if (stopping && info.si_pid == getpid()) return nullptr;
    EndBy(signal);
  }
}

}  // namespace

TerminationSignals::TerminationSignals() {
  sigemptyset(&signals_);
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    struct sigaction current {};
    if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler != SIG_IGN) {
      sigaddset(&signals_, signal);
    }
  }
  if (pthread_sigmask(SIG_BLOCK, &signals_, nullptr) != 0) return;
  started_ = pthread_create(&thread_, nullptr, TakeSignals, &signals_) == 0;
  // Without the thread the signals act as they would have.
  if (!started_) pthread_sigmask(SIG_UNBLOCK, &signals_, nullptr);
}

TerminationSignals::~TerminationSignals() {
  if (!started_) return;
  stopping = true;
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    if (sigismember(&signals_, signal) == 1) {
      pthread_kill(thread_, signal);
      break;
    }
  }
  pthread_join(thread_, nullptr);
  pthread_sigmask(SIG_UNBLOCK, &signals_, nullptr);
}

std::unique_lock<std::mutex> TemporaryFiles::Guard() {
  return std::unique_lock<std::mutex>(TheRegistry().mutex);
}

void TemporaryFiles::Add(const std::string& path) { TheRegistry().paths.push_back(path); }

void TemporaryFiles::Drop(const std::string& path) {
  std::vector<std::string>& paths = TheRegistry().paths;
  paths.erase(std::remove(paths.begin(), paths.end(), path), paths.end());
}

}  // namespace lumatrak
