#pragma once

namespace lumatrak {

// Exit codes for failures the operating system does not number. Linux errno
// values stay below 134, so these never collide with one.
inline constexpr int kExitShortYearIndex = 150;
inline constexpr int kExitShortDayData = 151;
inline constexpr int kExitBadIndexEntry = 152;
inline constexpr int kExitAmbiguousStoreFile = 153;
inline constexpr int kExitDamagedCompressedLog = 154;
inline constexpr int kExitLogChanged = 155;
inline constexpr int kExitUsage = 156;
inline constexpr int kExitStoreDamaged = 157;

// What each exit code means: the one list that --help prints, and that a test
// holds the README's table and the manual page to.
struct ExitCodeMeaning {
  int first;
  int last;  // the same as first, but for the range of error numbers
  const char* meaning;
};

inline constexpr ExitCodeMeaning kExitCodes[] = {
    {0, 0, "the run completed"},
    {1, 133, "a file operation failed: the code is the system's error number (errno)"},
    {kExitShortYearIndex, kExitShortYearIndex,
     "a year index file (LMTRKyy.IDX) is shorter than 2976 bytes"},
    {kExitShortDayData, kExitShortDayData,
     "a day data file (LMTRKyy.DAT) holds fewer records than its year index names, or a "
     "harvest must write to a link figures file (LMTRKyy.LNK) whose header does not read"},
    {kExitBadIndexEntry, kExitBadIndexEntry, "a year index entry names a record before the first"},
    {kExitAmbiguousStoreFile, kExitAmbiguousStoreFile,
     "two index files, two day data files or two link figures files of one year whose names "
     "differ only in case"},
    {kExitDamagedCompressedLog, kExitDamagedCompressedLog,
     "a compressed log (.gz) is damaged or cut short"},
    {kExitLogChanged, kExitLogChanged, "a log was cut short or changed while it was read"},
    {kExitUsage, kExitUsage,
     "a long option is unknown, takes no such value, or lacks its =VALUE; or the dates cannot "
     "make a range: nothing was harvested or written"},
    {kExitStoreDamaged, kExitStoreDamaged, "--check found the store damaged (it changed nothing)"},
};

}  // namespace lumatrak
