#pragma once

#include <memory>
#include <vector>

#include "platform/file_system.h"
#include "store/day_record.h"
#include "store/growing_bytes.h"
#include "store/link_figures.h"
#include "store/link_record.h"
#include "store/system_list.h"
#include "store/year_index.h"
#include "text/date.h"

namespace lumatrak {

// The statistics files of the current directory and the one year index held
// in memory. Every failure not named below throws FatalIoError.
class StatisticsStore {
 public:
  explicit StatisticsStore(FileSystem& fs) : fs_(fs) {}

  // Holds the year's index; a year without an index file gets an all-zero
  // table and returns false (no file is created). An index file shorter than
  // 2976 bytes stops the run (150); bytes after the 2976th are not read. Two
  // index files, two day data files or two link figures files of the year
  // whose names differ only in case stop the run too (153): the harvest and
  // the report could each use another one.
  bool LoadYearIndex(int year);
  // LoadYearIndex in two steps. The first lists the directory, stops on two
  // spellings, and returns false only when the listing shows no index of
  // the year (true when it shows one or the directory cannot be listed).
  bool ListsYearIndex(int year);
  // The second holds the year's index as LoadYearIndex does, without listing.
  bool ReadYearIndex(int year);

  // Holds an index another store loaded, as LoadYearIndex would.
  void HoldYearIndex(const YearIndex& index);

  // Replaces the year's index file by the held table, atomically: a temporary
  // file is written and synced, then renamed over the index. When records were
  // appended since the last save, the day data file is synced (and closed)
  // first, so no saved index points past what is on disk; so is the link
  // figures file when figures were written.
  void SaveYearIndex(int year);

  // Whether the held index names records that no saved index names yet.
  bool changed() const { return changed_; }

  // Whether the held entry of the day names records; false for a month or
  // day the index has no entry for.
  bool IsDayStored(int month, int day) const;

  // Appends the list to the day data file of date.year as one record per
  // system, sets the day's entry of the held index and empties the list. An
  // empty list stores nothing and leaves the entry (0, 0). Throws
  // std::out_of_range for a month or day the index has no entry for. A data
  // file holding fewer records than the held index names (a lost or cut
  // file) stops the run (151) before anything is written: appending to it
  // would give new records the numbers of old days. The data file stays
  // open until the index is saved: a harvest appends thousands of days, and
  // reopening the file for each costs more than the day's records. A new
  // data file's directory entry is synced before any index can name it.
  void FlushDay(SystemList& list, const DateTriple& date);
  // The same for a day's records already in address order.
  void FlushDay(const std::vector<DayRecord>& records, const DateTriple& date);
  // The same, with the link figures of each record (figures[i] describes
  // records[i]) written to the year's link figures file at the records' own
  // numbers. The file is created when missing (a store from before it was
  // kept): the records it lacks are padded with zero records, which say
  // nothing is known. Records past those the day data file holds, left by
  // an interrupted run, are overwritten. A file whose header does not read
  // stops the run (151) before anything is written. The overloads above
  // write no figures.
  void FlushDay(const std::vector<DayRecord>& records, const std::vector<LinkFigures>& figures,
                const DateTriple& date);

  // Merges the records of a stored day of the held year into the list. The
  // day data file must exist and hold every record the entry names.
  void ReadStoredDay(SystemList& list, int year, int month, int day);

  const YearIndex& index() const { return index_; }

 private:
  // Opens the year's day data file for appending after its last whole
  // record; returns whether it was created. A created file's directory
  // entry is synced unless `syncCreated` leaves that to the caller.
  bool OpenDayData(int year, bool syncCreated = true);
  // Opens, or creates, the year's link figures file for writing; a created
  // one carries the groups `known` marks. Returns whether it was created:
  // its directory entry is then the caller's to sync.
  bool OpenLinks(int year, uint8_t known);
  // Rewrites the open link figures file in a layout that carries `known`
  // too, under another name and renamed over it.
  void WidenLinks(int year, uint8_t known);
  // Writes the day's figures for the records numbered from first.
  void WriteLinks(const std::vector<LinkFigures>& figures, int64_t first);
  // Appends the records; returns the number of the first (nothing for none).
  int64_t AppendRecords(const std::vector<DayRecord>& records, const DateTriple& date);
  // Syncs and closes the day data file and the link figures file that
  // FlushDay left open.
  void CloseDayData();
  void WritePendingLinks();

  FileSystem& fs_;
  YearIndex index_;
  bool changed_ = false;
  std::unique_ptr<File> dayData_;  // open from a flush to the next index save
  int dayDataYear_ = -1;
  int64_t dayDataRecords_ = 0;   // whole records in dayData_
  std::unique_ptr<File> links_;  // open from a flush with figures to the next index save
  LinkLayout linkLayout_;        // of links_
  int64_t linkRecords_ = 0;      // whole records in links_
  int64_t linkPosition_ = -1;    // the record links_ is positioned before, from 0; -1 unknown
  // Link records not yet written, ending at linkPosition_: a day's records
  // are a few hundred bytes, and a write call for each doubled the calls of
  // a harvest. Written before a seek, a sync, or letting go of the file.
  GrowingBytes linkPending_;
  GrowingBytes encoded_;  // a day's records as they go to the day data file
};

}  // namespace lumatrak
