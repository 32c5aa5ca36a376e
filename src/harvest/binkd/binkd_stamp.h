#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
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
  // Inline: every line read comes here, and most repeat the last date.
  bool Read(std::string_view line, BinkdStamp* stamp) {
    if (line.size() >= kStampLength && dateWord_ != 0) {
      uint64_t word;
      std::memcpy(&word, line.data() + 1, sizeof word);
      if (word == dateWord_ && ReadStampTime(line.data(), &stamp->secondOfDay)) {
        stamp->date = date_;
        return true;
      }
    }
    return ReadDate(line, stamp);
  }

  // "+ 16 Dec 18:18:56 [": the length of a stamp.
  static constexpr size_t kStampLength = 19;

  // Everything of a stamp at `p` but the day and month: the mark,
  // "HH:MM:SS" (into *secondOfDay) and the " [" after it. The time is
  // checked eight bytes at once: after taking '0' from each, the digits
  // must be below 10 and the colons where they are.
  static bool ReadStampTime(const char* p, int32_t* secondOfDay) {
    // The mark is the level: "!", "?", "+", "-" or a blank; any printable one is taken.
    if (p[0] < ' ' || p[0] > '~' || p[17] != ' ' || p[18] != '[') return false;
    uint64_t time;
    std::memcpy(&time, p + 9, sizeof time);
    constexpr uint64_t kColons = uint64_t{0xFF} << 16 | uint64_t{0xFF} << 40;
    constexpr uint64_t kColonBytes = uint64_t{':'} << 16 | uint64_t{':'} << 40;
    if ((time & kColons) != kColonBytes) return false;
    const uint64_t x = time ^ 0x3030303030303030u;
    const uint64_t aboveNine = ((x & 0x7F7F7F7F7F7F7F7Fu) + 0x7676767676767676u) | x;
    if ((aboveNine & 0x8080808080808080u & ~kColons) != 0) return false;
    // Byte i of x is the value of the time's digit i.
    const auto digit = [x](int i) { return static_cast<int32_t>((x >> (8 * i)) & 0xFF); };
    *secondOfDay = (digit(0) * 10 + digit(1)) * 3600 + (digit(3) * 10 + digit(4)) * 60 +
                   digit(6) * 10 + digit(7);
    return true;
  }

 private:
  // Reads a stamp whose date is not the last one read, and remembers it.
  bool ReadDate(std::string_view line, BinkdStamp* stamp);

  uint64_t dateWord_ = 0;  // the bytes " 16 Dec " of the last date read; 0 before
  MonthDay date_;
};

// The message after the "[pid] " of a line whose stamp ReadBinkdStamp has
// read; an empty view when there is none.
std::string_view BinkdMessage(std::string_view stampedLine);

}  // namespace lumatrak
