#pragma once

namespace lumatrak {

struct CalendarDate {
  int year;  // four digits
  int month;
  int day;
};

// The local date; only main reads the real clock.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual CalendarDate Today() = 0;
};

class SystemClock : public Clock {
 public:
  CalendarDate Today() override;
};

class FixedClock : public Clock {
 public:
  explicit FixedClock(CalendarDate date) : date_(date) {}
  CalendarDate Today() override { return date_; }
  void Set(CalendarDate date) { date_ = date; }

 private:
  CalendarDate date_;
};

}  // namespace lumatrak
