#pragma once

#include <cstdint>
#include <vector>

#include "report/link_sums.h"
#include "store/exact_byte_sum.h"
#include "text/date.h"

namespace lumatrak {

// How much time one point of the traffic chart covers; a long range gets
// longer steps, so the chart keeps a readable number of points.
enum class SeriesStep { kDay, kWeek, kMonth, kYear };

struct TrafficPoint {
  DateTriple first;  // the walk date the point starts on
  ExactByteSum bytesSent;
  ExactByteSum bytesReceived;
  LinkSums links;  // when the walk read them
};

// The bytes sent and received per step over a report's range, every step of
// the range present (days with nothing stored add nothing). Holds at most a
// few hundred points, whatever the range.
class TrafficSeries {
 public:
  // The most points a step may make before the next longer step is taken.
  static constexpr int kMaxPoints = 190;

  TrafficSeries() = default;
  // The points of the walk range from start to end (start not after end);
  // positions outside the index count as the walk reads them.
  TrafficSeries(const DateTriple& start, const DateTriple& end);

  // Adds a stored day's bytes, and its link figures, to the point that covers it.
  void AddDay(const DateTriple& date, const Real6& bytesSent, const Real6& bytesReceived,
              const LinkSums& links = {});

  SeriesStep step() const { return step_; }
  const std::vector<TrafficPoint>& points() const { return points_; }

 private:
  int64_t IndexOf(const DateTriple& date) const;

  SeriesStep step_ = SeriesStep::kDay;
  DateTriple start_;
  int64_t startSerial_ = 0;
  std::vector<TrafficPoint> points_;
};

}  // namespace lumatrak
