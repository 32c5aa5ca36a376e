#include "report/csv_report.h"

#include <cstring>
#include <string_view>

#include "report/calendar.h"
#include "report/exact_decimal.h"

namespace lumatrak {
namespace {

// Two digits at a time, from a table: the CSV of a long range is tens of
// millions of numbers, and this is several times quicker than a general
// conversion.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

int DigitCount(uint64_t value) {
  int count = 1;
  for (uint64_t limit = 10; count < 20 && value >= limit; limit *= 10) ++count;
  return count;
}

char* PutNumber(char* out, int64_t signed_value) {
  uint64_t value = static_cast<uint64_t>(signed_value);
  if (signed_value < 0) {
    *out++ = '-';
    value = 0 - value;
  }
  const int count = DigitCount(value);
  char* end = out + count;
  char* p = end;
  while (value >= 100) {
    const auto pair = static_cast<size_t>(value % 100) * 2;
    value /= 100;
    *--p = kDigitPairs[pair + 1];
    *--p = kDigitPairs[pair];
  }
  if (value >= 10) {
    const auto pair = static_cast<size_t>(value) * 2;
    *--p = kDigitPairs[pair + 1];
    *--p = kDigitPairs[pair];
  } else {
    *--p = static_cast<char>('0' + value);
  }
  return end;
}

char* PutText(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

}  // namespace

CsvReport::CsvReport(FileSystem& fs, const std::string& name)
    : file_(fs, name), block_(kBlock, '\0') {
  file_.Write(kHeader);
}

void CsvReport::Row(const DayRow& row) {
  if (dateText_.empty() || !(row.date == date_)) {
    date_ = row.date;
    dateText_ = IsoDateText(row.date);
    dateText_.push_back(',');
  }
  // A byte count that is no whole number can be long; such rows go by the
  // slow road.
  std::string sent;
  std::string received;
  if (!row.bytesSent.exact()) sent = ExactDecimalText(row.bytesSent.Value());
  if (!row.bytesReceived.exact()) received = ExactDecimalText(row.bytesReceived.Value());
  if (used_ + kLongestRow + sent.size() + received.size() > block_.size()) Flush();
  if (row.system >= addressTexts_.size()) addressTexts_.resize(row.system + 1);
  std::string& address = addressTexts_[row.system];
  if (address.empty()) {
    char text[32];
    char* end = PutNumber(text, row.address.zone);
    *end++ = ':';
    end = PutNumber(end, row.address.net);
    *end++ = '/';
    end = PutNumber(end, row.address.node);
    *end++ = '.';
    end = PutNumber(end, row.address.point);
    *end++ = ',';
    address.assign(text, end);
  }
  char* const start = block_.data() + used_;
  char* out = PutText(start, dateText_);
  out = PutText(out, address);
  out = row.bytesSent.exact() ? PutNumber(out, row.bytesSent.whole()) : PutText(out, sent);
  *out++ = ',';
  out = row.bytesReceived.exact() ? PutNumber(out, row.bytesReceived.whole())
                                  : PutText(out, received);
  *out++ = ',';
  out = PutNumber(out, row.sendSeconds);
  *out++ = ',';
  out = PutNumber(out, row.receiveSeconds);
  *out++ = '\r';
  *out++ = '\n';
  used_ += static_cast<size_t>(out - start);
}

void CsvReport::Flush() {
  file_.Write(std::string_view(block_.data(), used_));
  used_ = 0;
}

void CsvReport::Finish() {
  Flush();
  file_.Commit();
}

}  // namespace lumatrak
