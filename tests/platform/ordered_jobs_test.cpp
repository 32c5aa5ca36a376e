#include "platform/ordered_jobs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

namespace lumatrak {
namespace {

using std::chrono::seconds;

// Holds a job until the test opens it; bounded, so a fault cannot hang the suite.
class Gate {
 public:
  void Open() { opened_.set_value(); }
  void Wait() { ASSERT_EQ(ready_.wait_for(seconds(10)), std::future_status::ready); }

 private:
  std::promise<void> opened_;
  std::shared_future<void> ready_ = opened_.get_future().share();
};

TEST(OrderedJobsTest, JobsAreDoneInTheOrderPosted) {
  std::vector<int> done;
  {
    OrderedJobs jobs(1 << 20);
    for (int i = 0; i < 1000; ++i) jobs.Post([&done, i] { done.push_back(i); }, 100);
    jobs.Settle();
    ASSERT_EQ(done.size(), 1000u);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(done[static_cast<size_t>(i)], i);
    jobs.Post([&done] { done.push_back(1000); });
  }
  // The last one was done before the jobs went.
  EXPECT_EQ(done.size(), 1001u);
}

TEST(OrderedJobsTest, AFailureDropsTheJobsAfterItAndIsThrownFromThen) {
  OrderedJobs jobs(1 << 20);
  Gate gate;
  std::atomic<bool> laterDone = false;
  jobs.Post([&gate] { gate.Wait(); });
  jobs.Post([] { throw std::runtime_error("disk full"); });
  jobs.Post([&laterDone] { laterDone = true; });
  gate.Open();
  EXPECT_THROW(jobs.Settle(), std::runtime_error);
  EXPECT_THROW(jobs.Post([&laterDone] { laterDone = true; }), std::runtime_error);
  EXPECT_THROW(jobs.SettleMarked(1), std::runtime_error);
  EXPECT_FALSE(laterDone);
}

TEST(OrderedJobsTest, SettlingOnAMarkWaitsOnlyForJobsThatCarryIt) {
  OrderedJobs jobs(1 << 20);
  Gate gate;
  std::atomic<bool> markedDone = false;
  jobs.Post([&markedDone] { markedDone = true; }, 0, 1);
  jobs.Post([&gate] { gate.Wait(); }, 0, 2);
  jobs.SettleMarked(1);
  EXPECT_TRUE(markedDone);
  gate.Open();
  jobs.SettleMarked(2);
}

TEST(OrderedJobsTest, APostWaitsWhileTooManyBytesArePending) {
  OrderedJobs jobs(100);
  Gate gate;
  jobs.Post([&gate] { gate.Wait(); }, 80);
  std::atomic<bool> posted = false;
  std::thread poster([&] {
    jobs.Post([] {}, 80);
    posted = true;
  });
  // The first job cannot end before the gate opens, so the second stays out.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(posted);
  gate.Open();
  poster.join();
  EXPECT_TRUE(posted);
  // A single job larger than the bound still goes in.
  jobs.Post([] {}, 1000);
  jobs.Settle();
}

}  // namespace
}  // namespace lumatrak
