#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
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

// The link figures of every record a directory's store names, read with the
// store's own reader, keyed "yy/mm/dd zone:net/node.point". A warning of
// the reader fails the test: the harvest must leave the file whole.
inline std::map<std::string, LinkFigures> StoredLinkFigures(const std::string& dir) {
  std::map<std::string, LinkFigures> figures;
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
          figures[key] = read[static_cast<size_t>(r - e.first)];
        }
      }
    }
    reader.EndYear();
  }
  return figures;
}

}  // namespace lumatrak::testing
