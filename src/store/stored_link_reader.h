#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "store/link_figures.h"
#include "store/link_record.h"

namespace lumatrak {

// Reads the link figures of stored days, one year after another, as a
// report walks them beside their day data records. The figures are an
// addition to the traffic: a year without the file (a store from before
// they were kept) reads as not known, and so does a damaged one, with one
// line to `warn` (without the program's name) naming the file, once per
// file for the reader's life, so a run that walks the days more than once
// keeps one reader; no failure of this file stops a report. Two spellings
// of it stop the run when the year's index is loaded, as for the other
// store files. Read ahead in large blocks, as the day data is.
class StoredLinkReader {
 public:
  StoredLinkReader(FileSystem& fs, std::function<void(const std::string&)> warn);
  ~StoredLinkReader();

  // Opens the two-digit year's file, if there is one, and checks its header.
  void BeginYear(int year);

  // The figures of day data records first..first+count-1 (numbered from 1),
  // into out[0..count): not known (all zero) past the file's end, or when
  // the file is missing or damaged.
  void Read(int64_t first, size_t count, LinkFigures* out);

  // Closes the year's file.
  void EndYear();

 private:
  // Drops the file after a failure, with a warning naming it.
  void Damaged(std::string name, const std::string& what);
  // Reads the block of records starting at `first`; false when it failed.
  bool Fill(int64_t first);

  FileSystem& fs_;
  std::function<void(const std::string&)> warn_;
  std::set<std::string> warned_;  // files already named in a warning
  std::unique_ptr<File> file_;
  LinkLayout layout_;  // of the open file
  int64_t held_ = 0;   // whole records in the file when it was opened
  std::vector<uint8_t> buffer_;
  int64_t bufferFirst_ = 1;   // record number of the buffer's first record
  int64_t bufferCount_ = 0;   // records in the buffer
  int64_t filePosition_ = 0;  // record number the file is positioned before, from 0
};

}  // namespace lumatrak
