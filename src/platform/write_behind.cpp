#include "platform/write_behind.h"

#include <utility>

namespace lumatrak {

WriteBehind::WriteBehind(File& file, size_t bufferSize, uint64_t syncEvery)
    : file_(file), bufferSize_(bufferSize), syncEvery_(syncEvery), thread_([this] { Run(); }) {}

WriteBehind::~WriteBehind() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

std::vector<char> WriteBehind::Take() {
  std::unique_lock lock(mutex_);
  ThrowFailure();
  if (free_.empty() && made_ < kBuffers) {
    ++made_;
    lock.unlock();
    return std::vector<char>(bufferSize_);
  }
  changed_.wait(lock, [this] { return !free_.empty() || failure_; });
  ThrowFailure();
  std::vector<char> buffer = std::move(free_.back());
  free_.pop_back();
  return buffer;
}

void WriteBehind::Hand(std::vector<char> buffer, size_t used) {
  {
    std::lock_guard lock(mutex_);
    pending_.push_back({std::move(buffer), used});
  }
  wake_.notify_one();
}

void WriteBehind::Finish() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return (pending_.empty() && !writing_) || failure_; });
  ThrowFailure();
  lock.unlock();
  if (!syncBehind_) return;
  // The thread is idle now: its sync requests are the caller's to wait for.
  syncBehind_->Finish();
}

void WriteBehind::ThrowFailure() {
  if (failure_) std::rethrow_exception(failure_);
}

void WriteBehind::WriteOne(const Pending& pending) {
  file_.Write(pending.buffer.data(), pending.used);
  if (syncEvery_ == 0) return;
  unsynced_ += pending.used;
  if (unsynced_ < syncEvery_) return;
  unsynced_ = 0;
  if (!syncBehind_) syncBehind_.emplace(file_);
  syncBehind_->Request();
}

void WriteBehind::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return !pending_.empty() || stopping_; });
    if (stopping_) return;
    Pending pending = std::move(pending_.front());
    pending_.pop_front();
    writing_ = true;
    lock.unlock();
    std::exception_ptr failure;
    try {
      WriteOne(pending);
    } catch (...) {
      failure = std::current_exception();
    }
    lock.lock();
    writing_ = false;
    free_.push_back(std::move(pending.buffer));
    changed_.notify_all();
    if (failure) {
      failure_ = failure;
      return;
    }
  }
}

}  // namespace lumatrak
