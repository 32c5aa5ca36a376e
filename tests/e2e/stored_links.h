#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/name_resolution.h"
#include "platform/posix_file_system.h"
#include "store/day_record.h"
#include "store/format.h"
#include "store/link_figures.h"
#include "store/stored_link_reader.h"
#include "store/year_index.h"
#include "support/temp_dir.h"

namespace lumatrak::testing {

// Calls visit(key, figures) for every record a directory's store names,
// with its link figures read by the store's own reader; the key is
// "yy/mm/dd zone:net/node.point". A warning of the reader fails the test:
// the harvest must leave the file whole.
template <typename Visit>
void VisitStoredLinkFigures(const std::string& dir, Visit visit) {
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.size() != 11 || !EqualsIgnoringCase(name.substr(0, 5), "LMTRK") ||
        !EqualsIgnoringCase(name.substr(7), ".IDX")) {
      continue;
    }
    const int year = std::stoi(name.substr(5, 2));
    const std::string index = ReadWholeFile(entry.path().string());
    const std::string data =
        ReadWholeFile(entry.path().parent_path() / (name.substr(0, 7) + ".Dat"));
    const YearIndex days = YearIndex::Decode(reinterpret_cast<const uint8_t*>(index.data()));
    ScopedChdir here(dir);
    PosixFileSystem fs;
    StoredLinkReader reader(fs, [](const std::string& warning) { ADD_FAILURE() << warning; });
    reader.BeginYear(year);
    for (int month = 1; month <= kMonths; ++month) {
      for (int day = 1; day <= kDaysPerMonth; ++day) {
        const IndexEntry e = days.At(month, day);
        if (e.first < 1 || e.last < e.first) continue;
        std::vector<LinkFigures> read(static_cast<size_t>(e.last - e.first + 1));
        reader.Read(e.first, read.size(), read.data());
        for (int32_t r = e.first; r <= e.last; ++r) {
          const DayRecord record = DayRecord::Decode(
              reinterpret_cast<const uint8_t*>(data.data() + (r - 1) * kDayRecordSize));
          const NodeAddress& a = record.address;
          const std::string key = std::to_string(year) + "/" + std::to_string(month) + "/" +
                                  std::to_string(day) + " " + std::to_string(a.zone) + ":" +
                                  std::to_string(a.net) + "/" + std::to_string(a.node) + "." +
                                  std::to_string(a.point);
          visit(key, read[static_cast<size_t>(r - e.first)]);
        }
      }
    }
    reader.EndYear();
  }
}

inline std::map<std::string, LinkFigures> StoredLinkFigures(const std::string& dir) {
  std::map<std::string, LinkFigures> figures;
  VisitStoredLinkFigures(dir,
                         [&](const std::string& key, const LinkFigures& f) { figures[key] = f; });
  return figures;
}

// The same figures as a digest that does not depend on the order records
// were stored in (two harvests at once store days in either order), for a
// large store: a map of it would swell the test process, whose size every
// later child inherits as its peak memory.
struct StoredLinkDigest {
  uint64_t records = 0;
  uint64_t sum = 0;  // of a hash of each key and its figures
  friend bool operator==(const StoredLinkDigest&, const StoredLinkDigest&) = default;
};

inline StoredLinkDigest DigestStoredLinkFigures(const std::string& dir) {
  StoredLinkDigest digest;
  VisitStoredLinkFigures(dir, [&](const std::string& key, const LinkFigures& f) {
    uint64_t h = std::hash<std::string>()(key);
    for (uint32_t v :
         {uint32_t{f.known}, f.contacts, f.sessionsInOk, f.sessionsInFailed, f.sessionsOutOk,
          f.sessionsOutFailed, f.callsUnanswered, f.filesSent, f.filesReceived, f.secondsOnline,
          f.failedRefused, f.failedTimedOut, f.failedPassword, f.failedOther}) {
      h = (h ^ v) * 0x100000001b3ULL;
    }
    ++digest.records;
    digest.sum += h;
  });
  return digest;
}

}  // namespace lumatrak::testing
