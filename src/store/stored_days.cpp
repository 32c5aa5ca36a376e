/*
 * Looks at a year's index without changing it: one function reads the index file into an
 * IndexReading, the other turns a decoded index into the dates it marks as stored. Decoding waits
 * until all 2976 bytes are in. A missing or short file leaves the index zeroed, so an empty day
 * list means an empty year only when whole() holds.
 */
#include "store/stored_days.h"

#include <cerrno>

#include "platform/fatal_io_error.h"
#include "store/format.h"

namespace lumatrak {

bool IndexReading::whole() const { return present && size >= kYearIndexSize; }

IndexReading ReadIndexForLook(FileSystem& fs, const std::string& name) {
  IndexReading reading;
  OpenOutcome outcome;
  std::unique_ptr<File> file = fs.Open(name, OpenMode::kRead, &outcome);
  if (!file) {
    if (outcome.error == ENOENT) return reading;
    throw FatalIoError::FromErrno(outcome.path.empty() ? name : outcome.path, "open",
                                  outcome.error);
  }
  reading.present = true;
  reading.size = file->Size();
  if (reading.size >= kYearIndexSize) {
    uint8_t bytes[kYearIndexSize];
    size_t have = 0;
    // One read may bring fewer bytes than asked for, so this goes on until the index is full or a
    // read brings nothing.
    while (have < kYearIndexSize) {
      const size_t got = file->Read(reinterpret_cast<char*>(bytes) + have, kYearIndexSize - have);
      if (got == 0) break;
      have += got;
    }
    // A file cut since it was measured is as short as it reads.
    if (have < kYearIndexSize) {
      reading.size = have;
    } else {
      reading.index = YearIndex::Decode(bytes);
    }
  }
  file->Close();
  return reading;
}

std::vector<DateTriple> StoredDays(const YearIndex& index, int year) {
  std::vector<DateTriple> days;
  for (int month = 1; month <= kMonths; ++month) {
    // Every month is walked to 31, so an entry under 2/30 would be listed too.
    for (int day = 1; day <= kDaysPerMonth; ++day) {
      if (index.At(month, day).first != 0) {
        days.push_back({static_cast<uint16_t>(month), static_cast<uint16_t>(day),
                        static_cast<uint16_t>(year)});
      }
    }
  }
  return days;
}

}  // namespace lumatrak
