#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace lumatrak {

// Hands batches of work to a thread of its own, which takes them one at a
// time in the order they were handed over, while the caller fills the next.
// A few batches go round (at most `batches`, made as needed and reused), so
// memory stays the same however much passes through. When the thread's work
// fails, its exception is thrown in the caller's thread, from the next Take
// or from Finish, and the batches after it are dropped.
template <typename Batch>
class BatchPipe {
 public:
  BatchPipe(std::function<void(Batch&)> consume, std::function<Batch()> make, int batches)
      : consume_(std::move(consume)),
        make_(std::move(make)),
        batches_(batches),
        thread_([this] { Run(); }) {}

  // Waits for the batch under way; those not begun are dropped.
  ~BatchPipe() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }

  BatchPipe(const BatchPipe&) = delete;
  BatchPipe& operator=(const BatchPipe&) = delete;

  // A batch to fill, as the thread left it; waits while all are taken.
  Batch Take() {
    std::unique_lock lock(mutex_);
    ThrowFailure();
    if (free_.empty() && made_ < batches_) {
      ++made_;
      lock.unlock();
      return make_();
    }
    changed_.wait(lock, [this] { return !free_.empty() || failure_; });
    ThrowFailure();
    Batch batch = std::move(free_.back());
    free_.pop_back();
    return batch;
  }

  // Hands a batch over; returns how many have been handed over, this one
  // included.
  uint64_t Hand(Batch batch) {
    uint64_t handed;
    {
      std::lock_guard lock(mutex_);
      pending_.push_back(std::move(batch));
      handed = ++handed_;
    }
    wake_.notify_one();
    return handed;
  }

  // Waits until the first `count` batches handed over are through; throws
  // the thread's failure.
  void WaitThrough(uint64_t count) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return through_ >= count || failure_; });
    ThrowFailure();
  }

  // Batches handed over and not yet through.
  uint64_t Pending() {
    std::lock_guard lock(mutex_);
    return handed_ - through_;
  }

  // Waits until every batch handed over is through.
  void Finish() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return through_ == handed_ || failure_; });
    ThrowFailure();
  }

 private:
  void ThrowFailure() {
    if (failure_) std::rethrow_exception(failure_);
  }

  void Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return !pending_.empty() || stopping_; });
      if (stopping_) return;
      Batch batch = std::move(pending_.front());
      pending_.pop_front();
      lock.unlock();
      std::exception_ptr failure;
      try {
        consume_(batch);
      } catch (...) {
        failure = std::current_exception();
      }
      lock.lock();
      ++through_;
      free_.push_back(std::move(batch));
      changed_.notify_all();
      if (failure) {
        failure_ = failure;
        return;
      }
    }
  }

  std::function<void(Batch&)> consume_;
  std::function<Batch()> make_;
  int batches_;
  std::mutex mutex_;
  std::condition_variable wake_;     // a batch handed over, or the end
  std::condition_variable changed_;  // a batch through, or a failure
  std::deque<Batch> pending_;
  std::vector<Batch> free_;
  int made_ = 0;
  uint64_t handed_ = 0;
  uint64_t through_ = 0;  // consumed, whether or not it failed
  bool stopping_ = false;
  std::exception_ptr failure_;  // carried to the caller's thread
  std::thread thread_;          // last: it starts once the rest is ready
};

}  // namespace lumatrak
