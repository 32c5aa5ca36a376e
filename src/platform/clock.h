#pragma once

#include <chrono>

namespace lumatrak {

struct CalendarDate {
  int year;  // four digits
  int month;
  int day;
};

// A local date and the time of day to the minute.
struct CalendarTime {
  CalendarDate date;
  int hour;
  int minute;
};

// The local date, and a monotonic time for measuring intervals; only main
// reads the real clock.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual CalendarDate Today() = 0;
  // The local date and time, for outputs that say when they were made;
  // a clock that knows only dates gives midnight.
  virtual CalendarTime Now() { return {Today(), 0, 0}; }
  // Time since an arbitrary start; never goes back.
  virtual std::chrono::milliseconds Monotonic() = 0;
};

class SystemClock : public Clock {
 public:
  CalendarDate Today() override;
  CalendarTime Now() override;
  std::chrono::milliseconds Monotonic() override;
};

// A clock that tests set by hand. Each Monotonic() reading advances the
// time by `step` after it is taken, so a test can make every interval long.
class FixedClock : public Clock {
 public:
  explicit FixedClock(CalendarDate date) : date_(date) {}
  CalendarDate Today() override { return date_; }
  CalendarTime Now() override { return {date_, hour_, minute_}; }
  std::chrono::milliseconds Monotonic() override {
    const std::chrono::milliseconds now = monotonic_;
    monotonic_ += step_;
    return now;
  }

  void Set(CalendarDate date) { date_ = date; }
  void SetTimeOfDay(int hour, int minute) {
    hour_ = hour;
    minute_ = minute;
  }
  void SetMonotonic(std::chrono::milliseconds now) { monotonic_ = now; }
  void SetMonotonicStep(std::chrono::milliseconds step) { step_ = step; }

 private:
  CalendarDate date_;
  int hour_ = 0;
  int minute_ = 0;
  std::chrono::milliseconds monotonic_{0};
  std::chrono::milliseconds step_{0};
};

}  // namespace lumatrak
