#pragma once

#include <chrono>

namespace lumatrak {

struct CalendarDate {
  int year;  // four digits
  int month;
  int day;
};

// The local date, and a monotonic time for measuring intervals; only main
// reads the real clock.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual CalendarDate Today() = 0;
  // Time since an arbitrary start; never goes back.
  virtual std::chrono::milliseconds Monotonic() = 0;
};

class SystemClock : public Clock {
 public:
  CalendarDate Today() override;
  std::chrono::milliseconds Monotonic() override;
};

// A clock that tests set by hand. Each Monotonic() reading advances the
// time by `step` after it is taken, so a test can make every interval long.
class FixedClock : public Clock {
 public:
  explicit FixedClock(CalendarDate date) : date_(date) {}
  CalendarDate Today() override { return date_; }
  std::chrono::milliseconds Monotonic() override {
    const std::chrono::milliseconds now = monotonic_;
    monotonic_ += step_;
    return now;
  }

  void Set(CalendarDate date) { date_ = date; }
  void SetMonotonic(std::chrono::milliseconds now) { monotonic_ = now; }
  void SetMonotonicStep(std::chrono::milliseconds step) { step_ = step; }

 private:
  CalendarDate date_;
  std::chrono::milliseconds monotonic_{0};
  std::chrono::milliseconds step_{0};
};

}  // namespace lumatrak
