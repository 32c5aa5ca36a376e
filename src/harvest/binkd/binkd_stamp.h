#pragma once

#include <cstdint>
#include <string_view>

namespace lumatrak {

// A day of the year without its year, as binkd's lines give it.
struct MonthDay {
  uint8_t month = 0;  // 1 to 12
  uint8_t day = 0;    // 1 to the month's days (29 in February)

  friend bool operator==(const MonthDay&, const MonthDay&) = default;
};

// What starts every line binkd writes: "+ 16 Dec 18:18:56 [6428] message".
// The columns are fixed: a mark (the level), the day in two digits, the
// English month, the local time and the process id in brackets.
struct BinkdStamp {
  MonthDay date;
  int32_t secondOfDay = 0;
};

// Reads the stamp at the start of a line. Returns false when the line does
// not start with one: a short or empty line, another format, or a day the
// month does not have.
bool ReadBinkdStamp(std::string_view line, BinkdStamp* stamp);

// ReadBinkdStamp for the lines of a log one after another: the lines of a
// day share the bytes of its date, so a line that repeats those of the last
// date read has only the rest of its stamp checked.
class BinkdStampReader {
 public:
  bool Read(std::string_view line, BinkdStamp* stamp);

 private:
  uint64_t dateWord_ = 0;  // the bytes " 16 Dec " of the last date read; 0 before
  MonthDay date_;
};

// The message after the "[pid] " of a line whose stamp ReadBinkdStamp has
// read; an empty view when there is none.
std::string_view BinkdMessage(std::string_view stampedLine);

}  // namespace lumatrak
