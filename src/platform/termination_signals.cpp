#include "platform/termination_signals.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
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

sigset_t terminationSignals;

void* TakeOneSignal(void*) {
  int signal = 0;
  while (sigwait(&terminationSignals, &signal) != 0) {
  }
  // The guard is kept to the end: no temporary file is made after this.
  Registry& registry = TheRegistry();
  registry.mutex.lock();
  for (const std::string& path : registry.paths) ::unlink(path.c_str());
  // Ended by the signal itself, as without this thread: the default action,
  // delivered to this thread alone once unblocked here.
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

}  // namespace

void TakeTerminationSignals() {
  sigemptyset(&terminationSignals);
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    struct sigaction current {};
    if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler != SIG_IGN) {
      sigaddset(&terminationSignals, signal);
    }
  }
  if (pthread_sigmask(SIG_BLOCK, &terminationSignals, nullptr) != 0) return;
  pthread_t thread;
  if (pthread_create(&thread, nullptr, TakeOneSignal, nullptr) != 0) {
    // Without the thread the signals act as they would have.
    pthread_sigmask(SIG_UNBLOCK, &terminationSignals, nullptr);
    return;
  }
  pthread_detach(thread);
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
