#pragma once

#include <vector>

#include "report/report_model.h"

namespace lumatrak {

// Hands each day row to every output that wants the rows, in the order they
// were added, so that one walk serves them all.
class DayRowFanOut : public DayRowSink {
 public:
  void Add(DayRowSink& sink) { sinks_.push_back(&sink); }

  // What the walk is to be given: null when no output wants rows, the one
  // output itself when there is one, else this.
  DayRowSink* Target() {
    if (sinks_.empty()) return nullptr;
    return sinks_.size() == 1 ? sinks_.front() : this;
  }

  void Row(const DayRow& row) override {
    for (DayRowSink* sink : sinks_) sink->Row(row);
  }

 private:
  std::vector<DayRowSink*> sinks_;
};

}  // namespace lumatrak
