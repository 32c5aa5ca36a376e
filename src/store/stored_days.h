#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "store/year_index.h"
#include "text/date.h"

namespace lumatrak {

// A year index as a look at the store reads it: opened for reading only,
// never created, and a short file is a finding rather than a stop.
struct IndexReading {
  bool present = false;  // false: the file went between the listing and the open
  uint64_t size = 0;     // the file's length in bytes
  YearIndex index;       // its first 2976 bytes; all zero when the file is short

  // Whether the index can be read: present and at least 2976 bytes long.
  bool whole() const;
};

// Reads the index file `name` as listed in the directory. A file gone since
// the listing is not present; any other failure throws FatalIoError.
IndexReading ReadIndexForLook(FileSystem& fs, const std::string& name);

// The days the index holds as stored (an entry whose first is not 0, as the
// harvest and the report take it), in month and day order, each with `year`.
std::vector<DateTriple> StoredDays(const YearIndex& index, int year);

}  // namespace lumatrak
