#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace lumatrak {

// Does jobs on a thread of its own, one at a time in the order they were
// posted, while the caller goes on. A job that throws is the last: its
// exception is thrown in the caller's thread by the next Post or Settle,
// and the jobs after it are dropped, as if never posted. The caller waits
// while the posted jobs hold more than `maxBytes` (one job of any size is
// always taken). The thread starts with the first job; where no thread can
// be made, each job is done in Post itself.
//
// A job may carry marks (bits below kMarks) saying what kind of work it
// does, so the caller can wait until no job of a kind is left before doing
// such work itself, in the order it was meant.
class OrderedJobs {
 public:
  static constexpr int kMarks = 4;
  static constexpr size_t kWakeBytes = size_t{64} << 10;

  explicit OrderedJobs(size_t maxBytes) : maxBytes_(maxBytes) {}
  // Does the jobs still posted (unless one failed), then ends the thread.
  ~OrderedJobs();

  OrderedJobs(const OrderedJobs&) = delete;
  OrderedJobs& operator=(const OrderedJobs&) = delete;

  // The thread is woken for an urgent job, or once kWakeBytes are pending:
  // waking it for every small job costs more than the job.
  void Post(std::function<void()> job, size_t bytes = 0, unsigned marks = 0, bool urgent = false);
  // Waits until every posted job is done; throws the failure of one.
  void Settle();
  // Waits until no posted job carries any of `marks`; throws a failure.
  void SettleMarked(unsigned marks);

 private:
  struct Job {
    std::function<void()> run;
    size_t bytes;
    unsigned marks;
  };

  void Run();
  void Forget(const Job& job);
  bool Marked(unsigned marks) const;
  void ThrowFailure() const {
    if (failure_) std::rethrow_exception(failure_);
  }

  const size_t maxBytes_;
  std::mutex mutex_;
  std::condition_variable posted_;
  std::condition_variable done_;
  std::deque<Job> queue_;
  bool busy_ = false;
  bool stopping_ = false;
  bool inline_ = false;  // no thread could be made
  std::exception_ptr failure_;
  size_t pendingBytes_ = 0;
  std::array<int, kMarks> pendingMarks_{};
  std::thread thread_;
};

}  // namespace lumatrak
