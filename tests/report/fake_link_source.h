#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <utility>

#include "report/range_walk.h"
#include "report/report_model.h"
#include "store/link_figures.h"

namespace lumatrak {

// Link figures by year and day data record number, as a companion file
// would hold them; records it has none for are not known.
class FakeLinkSource : public LinkFigureSource {
 public:
  using Figures = std::map<std::pair<int, int64_t>, LinkFigures>;

  explicit FakeLinkSource(const Figures& figures) : figures_(figures) {}

  void BeginYear(int fileYear) override { year_ = fileYear; }
  void Read(int64_t first, size_t count, LinkFigures* out) override {
    for (size_t i = 0; i < count; ++i) {
      const auto it = figures_.find({year_, first + static_cast<int64_t>(i)});
      out[i] = it == figures_.end() ? LinkFigures() : it->second;
    }
  }
  void EndYear() override { year_ = -1; }

  // A maker for BuildReportModel that serves these figures to every walk.
  static LinkSourceMaker Maker(const Figures& figures) {
    return [&figures] { return std::make_unique<FakeLinkSource>(figures); };
  }

 private:
  const Figures& figures_;
  int year_ = -1;
};

// Figures of binkd's kind: every group known.
inline LinkFigures BinkdDay(uint32_t inOk, uint32_t inFailed, uint32_t outOk, uint32_t outFailed,
                            uint32_t unanswered, uint32_t sent, uint32_t received,
                            uint32_t online) {
  LinkFigures f;
  f.known = LinkFigures::kAll;
  f.contacts = inOk + inFailed + outOk + outFailed;
  f.sessionsInOk = inOk;
  f.sessionsInFailed = inFailed;
  f.sessionsOutOk = outOk;
  f.sessionsOutFailed = outFailed;
  f.callsUnanswered = unanswered;
  f.filesSent = sent;
  f.filesReceived = received;
  f.secondsOnline = online;
  f.failedOther = inFailed + outFailed;
  return f;
}

// Figures of the classic log's kind: contacts and files, nothing of sessions.
inline LinkFigures ClassicDay(uint32_t contacts, uint32_t sent, uint32_t received) {
  LinkFigures f;
  f.known = LinkFigures::kContacts | LinkFigures::kFiles;
  f.contacts = contacts;
  f.filesSent = sent;
  f.filesReceived = received;
  return f;
}

}  // namespace lumatrak
