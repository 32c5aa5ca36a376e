/*
 * Runs file_.Sync() on a separate thread, once per Request, while the caller goes on. A failure is
 * kept and thrown by later calls to Request or Finish.
 */
#include "platform/sync_behind.h"

namespace lumatrak {

SyncBehind::SyncBehind(File& file) : file_(file), thread_([this] { Run(); }) {}

SyncBehind::~SyncBehind() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void SyncBehind::Request() {
  {
    std::lock_guard lock(mutex_);
    ThrowFailure();
    ++pending_;
  }
  wake_.notify_one();
}

void SyncBehind::Finish() {
  std::unique_lock lock(mutex_);
  // After a failure the thread syncs no more, so pending_ may never reach 0.
  done_.wait(lock, [this] { return pending_ == 0 || failure_; });
  ThrowFailure();
}

void SyncBehind::ThrowFailure() {
  if (failure_) std::rethrow_exception(failure_);
}

void SyncBehind::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return pending_ > 0 || stopping_; });
    // Requests still pending at destruction are skipped; only Finish waits for them.
    if (stopping_ || failure_) return;
    lock.unlock();
    std::exception_ptr failure;
    try {
      file_.Sync();
    } catch (...) {
      failure = std::current_exception();
    }
    lock.lock();
    --pending_;
    if (failure) failure_ = failure;
    done_.notify_all();
  }
}

}  // namespace lumatrak
