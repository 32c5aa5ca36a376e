#pragma once

#include <condition_variable>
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

  void Hand(Batch batch) {
    {
      std::lock_guard lock(mutex_);
      pending_.push_back(std::move(batch));
    }
    wake_.notify_one();
  }

  // Waits until every batch handed over is through.
  void Finish() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return (pending_.empty() && !busy_) || failure_; });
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
      busy_ = true;
      lock.unlock();
      std::exception_ptr failure;
      try {
        consume_(batch);
      } catch (...) {
        failure = std::current_exception();
      }
      lock.lock();
      busy_ = false;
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
  bool busy_ = false;
  bool stopping_ = false;
  std::exception_ptr failure_;  // carried to the caller's thread
  std::thread thread_;          // last: it starts once the rest is ready
};

}  // namespace lumatrak
