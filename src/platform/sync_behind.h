#pragma once

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include "platform/file_system.h"

namespace lumatrak {

// Forces a file's written bytes to the disk on a thread of its own, once for
// each request, while the caller goes on writing. A large file forced to the
// disk only when it is whole keeps its writer waiting for all of it at the
// end; forced part by part on the way, the disk works while the next parts
// are made. The file must not be closed while requests are under way. A
// failed sync throws its FatalIoError in the caller's thread, from the next
// Request or from Finish.
class SyncBehind {
 public:
  explicit SyncBehind(File& file);
  // Waits for a sync under way; requests not begun are dropped.
  ~SyncBehind();
  SyncBehind(const SyncBehind&) = delete;
  SyncBehind& operator=(const SyncBehind&) = delete;

  // One more sync of what is written so far. Each request makes one sync,
  // so the file sees the same operations however the threads run.
  void Request();
  // Waits until every requested sync is done.
  void Finish();

 private:
  void Run();
  void ThrowFailure();

  File& file_;
  std::mutex mutex_;
  std::condition_variable wake_;  // a request, or the end
  std::condition_variable done_;  // the requests are through
  int pending_ = 0;
  bool stopping_ = false;
  // A sync's failure, carried to the caller's thread and thrown there.
  std::exception_ptr failure_;
  std::thread thread_;
};

}  // namespace lumatrak
