#pragma once

#include <cstdint>

#include "platform/file_system.h"

namespace lumatrak {

// The store of a hub: every year of the range, `daysPerMonth` stored days a
// month, each with `systemsPerDay` systems drawn from `peers`; byte counts
// are whole numbers of a few bytes to a few megabytes.
struct StoreGeneratorOptions {
  uint64_t seed = 7;
  int firstYear = 90;  // two-digit
  int years = 10;
  int daysPerMonth = 28;
  int systemsPerDay = 1000;
  int peers = 5000;
};

// Writes the store into the current directory of `fs` through the store's
// own operations; returns the number of day records written.
int64_t GenerateStore(FileSystem& fs, const StoreGeneratorOptions& options = {});

}  // namespace lumatrak
