#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "platform/name_resolution.h"
#include "support/temp_dir.h"

namespace lumatrak::testing {

// Checks the store files of a directory as another program would read
// them: every year index is exactly 2976 bytes, and each of its entries is
// empty or names records the day data file holds.
inline void ExpectStoreWhole(const std::string& dir) {
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.size() < 9 || !EqualsIgnoringCase(name.substr(0, 5), "LMTRK") ||
        !EqualsIgnoringCase(name.substr(name.size() - 4), ".IDX")) {
      continue;
    }
    const std::string index = ReadWholeFile(entry.path().string());
    ASSERT_EQ(index.size(), 2976u) << name;
    const std::string stem = name.substr(0, name.size() - 4);
    int64_t records = 0;
    for (const auto& other : std::filesystem::directory_iterator(dir)) {
      if (EqualsIgnoringCase(other.path().filename().string(), stem + ".DAT")) {
        records = static_cast<int64_t>(other.file_size() / 27);
      }
    }
    for (size_t at = 0; at < index.size(); at += 8) {
      auto word = [&](size_t offset) {
        uint32_t v = 0;
        for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(index[offset + i]);
        return static_cast<int32_t>(v);
      };
      const int32_t first = word(at);
      const int32_t last = word(at + 4);
      if (first == 0 && last == 0) continue;
      EXPECT_TRUE(first >= 1 && first <= last && last <= records)
          << name << " entry at byte " << at << ": " << first << ".." << last << " of " << records;
    }
  }
}

// How often each line occurs in a text.
inline std::map<std::string, int> LineCounts(const std::string& text) {
  std::map<std::string, int> counts;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) ++counts[line];
  return counts;
}

// Every line of `expected` occurs in `actual` at least as often.
inline void ExpectNoLineLost(const std::string& expected, const std::string& actual,
                             const std::string& context) {
  const std::map<std::string, int> have = LineCounts(actual);
  for (const auto& [line, count] : LineCounts(expected)) {
    const auto it = have.find(line);
    EXPECT_GE(it == have.end() ? 0 : it->second, count) << context << ": lost " << line;
  }
}

}  // namespace lumatrak::testing
