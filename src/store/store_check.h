#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "store/exact_byte_sum.h"
#include "store/store_files.h"
#include "store/year_index.h"
#include "text/date.h"

namespace lumatrak {

// The ways a year of the store can be damaged. Each fails the check.
enum class DamageKind {
  kTwoSpellings,    // two index files, two day data files or two link figures files of the year
  kShortIndex,      // an index shorter than 2976 bytes
  kEntryNotARange,  // an entry neither (0, 0) nor 1 <= first <= last
  kPastEnd,         // an entry naming records the day data file does not hold
  kOverlap,         // two days naming the same records
  kZoneZero,        // a record of a stored day whose address is 0:0/0 (zeroed)
  kNotAReal,        // a record of a stored day whose byte count no 6-byte real writes
  kOutOfOrder,      // a stored day whose records are not in strictly ascending address order
  kLinkHeader,      // a link figures file whose header does not read (its figures are lost)
};

// One kind of damage found in a year: how often, and the first instance
// (the earliest day, or the first record in the file).
struct Damage {
  DamageKind kind = DamageKind::kShortIndex;
  int64_t count = 0;               // days, pairs of days or records
  DateTriple day;                  // the instance's day; month 0 for none
  DateTriple otherDay;             // kOverlap: the pair's other day
  IndexEntry entry;                // the instance's index entry (of `day`)
  int64_t record = 0;              // kZoneZero, kNotAReal: the record's number
  int64_t held = 0;                // kPastEnd: the records the day data file holds
  uint64_t size = 0;               // kShortIndex, kLinkHeader: the file's length in bytes
  std::vector<std::string> names;  // kTwoSpellings: the two names
  std::string reason;              // kLinkHeader: what is wrong with it
};

// What a look at one year found: its contents, what is harmless, and damage.
struct YearCheck {
  int year = 0;               // two-digit
  std::string indexName;      // as listed; empty when the year has none
  std::string dataName;       // as listed; empty when the year has none
  std::string linkName;       // as listed; empty when the year has none (an older store)
  bool contentsRead = false;  // false when the files could not be told apart or read

  int days = 0;            // stored days
  int64_t systems = 0;     // different addresses among the stored days' records
  int64_t records = 0;     // records the stored days name and the file holds
  ExactByteSum bytesSent;  // over the records that decode
  ExactByteSum bytesReceived;
  int64_t sendSeconds = 0;
  int64_t receiveSeconds = 0;

  // Harmless: what interrupted runs leave, and what no reader looks at.
  int64_t dataRecords = 0;       // whole records in the day data file
  uint64_t partialBytes = 0;     // bytes after the last whole record
  int64_t recordsPastLast = 0;   // whole records after the last one named
  int64_t unnamedRecords = 0;    // records before it that no day names
  uint64_t indexExtraBytes = 0;  // bytes after the index's 2976
  // The link figures file, when its header reads: records beyond the day
  // data file's are left by an interrupted run; fewer records than it are
  // days stored before the figures were kept, not known and fine.
  bool linksRead = false;           // the file is there and its header reads
  int64_t linkRecords = 0;          // whole records in it
  int64_t linkRecordsPastData = 0;  // whole records after the day data file's last
  uint64_t linkPartialBytes = 0;    // bytes after its last whole record

  std::vector<Damage> damage;  // at most one per kind, in the order of the kinds

  bool whole() const { return damage.empty(); }
};

// Checks one year of the store, reading its files without changing them.
// Damage to the contents is reported, never thrown; a failure to open or
// read a file that is there (EACCES, EIO) throws FatalIoError.
YearCheck CheckYear(FileSystem& fs, const YearFiles& files);

}  // namespace lumatrak
