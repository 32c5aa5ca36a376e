/*
 * Hands jobs from the caller to one worker thread through queue_, with the state both sides touch
 * guarded by mutex_. Post queues a job and adds it to the pending counts; Run takes it, runs it
 * unlocked and then has Forget subtract it, so a running job still counts as pending. Post may
 * leave the worker asleep, so each wait on done_ first notifies posted_; without that a small job
 * could be waited for forever.
 */
#include "platform/ordered_jobs.h"

#include <system_error>
#include <utility>

namespace lumatrak {

OrderedJobs::~OrderedJobs() {
  posted_.notify_one();
  std::unique_lock lock(mutex_);
  done_.wait(lock, [this] { return failure_ || (queue_.empty() && !busy_); });
  stopping_ = true;
  lock.unlock();
  posted_.notify_one();
  if (thread_.joinable()) thread_.join();
}

void OrderedJobs::Post(std::function<void()> job, size_t bytes, unsigned marks, bool urgent) {
  std::unique_lock lock(mutex_);
  ThrowFailure();
  if (!thread_.joinable() && !inline_) {
    try {
      thread_ = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
      inline_ = true;  // short of threads or memory: the caller does the work
    }
  }
  if (inline_) {
    lock.unlock();
    job();
    return;
  }
  // A running job's bytes count too. With maxBytes_ 100 and 80 pending, a job of 30 waits until at
  // most 70 are left; with nothing pending, a job of 500 goes straight in.
  if (pendingBytes_ != 0 && pendingBytes_ + bytes > maxBytes_) {
    posted_.notify_one();
    done_.wait(lock, [this, bytes] {
      return failure_ || pendingBytes_ == 0 || pendingBytes_ + bytes <= maxBytes_;
    });
  }
  // The wait above also ends on a failure, and a job queued after one must not run.
  ThrowFailure();
  pendingBytes_ += bytes;
  for (int mark = 0; mark < kMarks; ++mark) {
    if (marks >> mark & 1) ++pendingMarks_[static_cast<size_t>(mark)];
  }
  queue_.push_back({std::move(job), bytes, marks});
  const bool wake = urgent || pendingBytes_ >= kWakeBytes;
  lock.unlock();
  if (wake) posted_.notify_one();
}

void OrderedJobs::Settle() {
  posted_.notify_one();
  std::unique_lock lock(mutex_);
  done_.wait(lock, [this] { return failure_ || (queue_.empty() && !busy_); });
  ThrowFailure();
}

void OrderedJobs::SettleMarked(unsigned marks) {
  posted_.notify_one();
  std::unique_lock lock(mutex_);
  done_.wait(lock, [this, marks] { return failure_ || !Marked(marks); });
  ThrowFailure();
}

bool OrderedJobs::Marked(unsigned marks) const {
  for (int mark = 0; mark < kMarks; ++mark) {
    if ((marks >> mark & 1) && pendingMarks_[static_cast<size_t>(mark)] > 0) return true;
  }
  return false;
}

void OrderedJobs::Forget(const Job& job) {
  pendingBytes_ -= job.bytes;
  for (int mark = 0; mark < kMarks; ++mark) {
    if (job.marks >> mark & 1) --pendingMarks_[static_cast<size_t>(mark)];
  }
}

void OrderedJobs::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    posted_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    // Stopping alone does not end the loop: jobs still queued are run first.
    if (queue_.empty()) return;
    Job job = std::move(queue_.front());
    queue_.pop_front();
    busy_ = true;
    lock.unlock();
    std::exception_ptr failed;
    try {
      job.run();
    } catch (...) {
      failed = std::current_exception();
    }
    // Frees what the job captured while unlocked, and before done_ tells a waiter that the job is
    // over.
    job.run = nullptr;
    std::deque<Job> dropped;
    lock.lock();
    busy_ = false;
    Forget(job);
    if (failed) {
      failure_ = failed;
      dropped.swap(queue_);
      // Forget took off only the job that failed; the dropped ones are still in the counts, so
      // these are cleared whole.
      pendingBytes_ = 0;
      pendingMarks_ = {};
    }
    done_.notify_all();
    if (!dropped.empty()) {
      lock.unlock();
      dropped.clear();
      lock.lock();
    }
  }
}

}  // namespace lumatrak
