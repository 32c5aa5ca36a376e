#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/file_system.h"
#include "store/year_index.h"

namespace lumatrak {

// Reads the records of stored days, one year after another and each year's
// days in calendar order, as a report walks them. A year's day data file is
// opened at its first stored day and stays open for the year's later days;
// it is read ahead in large blocks, so days that follow each other in the
// file cost no positioning and few reads. Failures throw FatalIoError, as
// StatisticsStore::ReadStoredDay does.
class StoredDayReader {
 public:
  explicit StoredDayReader(FileSystem& fs);
  ~StoredDayReader();

  // Starts the stored day `entry` of the two-digit `year`. The day data file
  // must exist and hold every record the entry names; an entry whose first
  // is above its last names none.
  void BeginDay(int year, const IndexEntry& entry);

  // The next run of the day's records, 27 bytes each, in file order, valid
  // until the next call; 0 when the day has no more.
  size_t NextRecords(const uint8_t** records);

  // Closes the day data file (a year's walk is over).
  void EndYear();

 private:
  void Fill(int64_t first);

  FileSystem& fs_;
  std::unique_ptr<File> file_;
  int year_ = -1;
  int64_t held_ = 0;  // whole records in the file when it was opened
  std::vector<uint8_t> buffer_;
  int64_t bufferFirst_ = 1;   // record number of the buffer's first record
  int64_t bufferCount_ = 0;   // records in the buffer
  int64_t filePosition_ = 0;  // record number the file is positioned before, from 0
  int64_t next_ = 0;          // the day's next record
  int64_t last_ = 0;          // the day's last record
};

}  // namespace lumatrak
