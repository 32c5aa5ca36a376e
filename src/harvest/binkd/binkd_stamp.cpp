#include "harvest/binkd/binkd_stamp.h"

#include <cstring>

namespace lumatrak {
namespace {

// "+ 16 Dec 18:18:56 [" : the columns of each part.
constexpr size_t kDay = 2;
constexpr size_t kMonth = 5;
constexpr size_t kStampLength = BinkdStampReader::kStampLength;

constexpr uint32_t Pack(char a, char b, char c) {
  return static_cast<uint32_t>(static_cast<unsigned char>(a)) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(b)) << 8 |
         static_cast<uint32_t>(static_cast<unsigned char>(c));
}

int MonthNumber(const char* m) {
  switch (Pack(m[0], m[1], m[2])) {
    case Pack('J', 'a', 'n'):
      return 1;
    case Pack('F', 'e', 'b'):
      return 2;
    case Pack('M', 'a', 'r'):
      return 3;
    case Pack('A', 'p', 'r'):
      return 4;
    case Pack('M', 'a', 'y'):
      return 5;
    case Pack('J', 'u', 'n'):
      return 6;
    case Pack('J', 'u', 'l'):
      return 7;
    case Pack('A', 'u', 'g'):
      return 8;
    case Pack('S', 'e', 'p'):
      return 9;
    case Pack('O', 'c', 't'):
      return 10;
    case Pack('N', 'o', 'v'):
      return 11;
    case Pack('D', 'e', 'c'):
      return 12;
    default:
      return 0;
  }
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// February has 29: a line carries no year to say otherwise.
int DaysIn(int month) {
  static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return kDays[month - 1];
}

// The eight bytes " 16 Dec " after the mark, as one word.
uint64_t DateWord(const char* p) {
  uint64_t word;
  std::memcpy(&word, p + 1, sizeof word);
  return word;
}

}  // namespace

bool ReadBinkdStamp(std::string_view line, BinkdStamp* stamp) {
  if (line.size() < kStampLength) return false;
  const char* p = line.data();
  int32_t secondOfDay = 0;
  if (p[1] != ' ' || p[4] != ' ' || p[8] != ' ' ||
      !BinkdStampReader::ReadStampTime(p, &secondOfDay)) {
    return false;
  }
  if (!IsDigit(p[kDay + 1]) || !(IsDigit(p[kDay]) || p[kDay] == ' ')) return false;
  const int month = MonthNumber(p + kMonth);
  if (month == 0) return false;
  const int day = (p[kDay] == ' ' ? 0 : p[kDay] - '0') * 10 + (p[kDay + 1] - '0');
  if (day < 1 || day > DaysIn(month)) return false;
  stamp->date = {static_cast<uint8_t>(month), static_cast<uint8_t>(day)};
  stamp->secondOfDay = secondOfDay;
  return true;
}

bool BinkdStampReader::ReadDate(std::string_view line, BinkdStamp* stamp) {
  if (!ReadBinkdStamp(line, stamp)) return false;
  dateWord_ = DateWord(line.data());
  date_ = stamp->date;
  return true;
}

std::string_view BinkdMessage(std::string_view stampedLine) {
  // Every line comes here. The process id is a few digits: the first "]"
  // is looked for in the eight bytes after the "[" at once, and a plain
  // loop goes on when it is not there or no blank follows it.
  size_t from = kStampLength;
  if (stampedLine.size() >= kStampLength + 9) {
    uint64_t word;
    std::memcpy(&word, stampedLine.data() + kStampLength, sizeof word);
    const uint64_t x = word ^ 0x5D5D5D5D5D5D5D5Du;  // a "]" becomes zero
    // The lowest bit set marks the first zero byte exactly.
    const uint64_t zeros = (x - 0x0101010101010101u) & ~x & 0x8080808080808080u;
    if (zeros == 0) {
      from = kStampLength + sizeof word;
    } else {
      const size_t at = kStampLength + static_cast<size_t>(__builtin_ctzll(zeros) / 8);
      if (stampedLine[at + 1] == ' ') return stampedLine.substr(at + 2);
      from = at + 1;
    }
  }
  for (size_t at = from; at + 1 < stampedLine.size(); ++at) {
    if (stampedLine[at] == ']' && stampedLine[at + 1] == ' ') return stampedLine.substr(at + 2);
  }
  return {};
}

}  // namespace lumatrak
