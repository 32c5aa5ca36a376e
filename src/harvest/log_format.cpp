#include "harvest/log_format.h"

#include "harvest/binkd/binkd_stamp.h"
#include "store/year_index.h"
#include "text/date.h"

namespace lumatrak {
namespace {

bool IsClassicDated(std::string_view line) {
  // As the day scan reads it: a date the index has no entry for is no date.
  const DateTriple date = ParseDate(line);
  return date.valid() && YearIndex::InRange(date.month, date.day);
}

bool IsBinkdDated(std::string_view line) {
  BinkdStamp stamp;
  return ReadBinkdStamp(line, &stamp);
}

}  // namespace

std::optional<LogFormat> DatedFormat(std::string_view line, LogFormatChoice choice) {
  // The date may stand after any number of blanks: a tail must not date a line.
  line = ClassicPart(line);
  if (choice != LogFormatChoice::kClassic && IsBinkdDated(line)) return LogFormat::kBinkd;
  if (choice != LogFormatChoice::kBinkd && IsClassicDated(line)) return LogFormat::kClassic;
  return std::nullopt;
}

int64_t FullYear(int twoDigitYear, int currentYear) {
  const int64_t year = currentYear - currentYear % 100 + twoDigitYear % 100;
  return year > currentYear ? year - 100 : year;
}

// A Ctrl-Z inside a log is a character that a remote system put in a line
// the mailer logged; only a Ctrl-Z with nothing after it ends the text. A
// binkd line names a file of the remote's choosing before the figures that
// end it, so a long line keeps its tail.
std::unique_ptr<LineReader> MakeLogReader(File& file, Reading reading) {
  return std::make_unique<LineReader>(file, LineReader::kDefaultBuffer,
                                      CtrlZ::kEndsTextOnlyAtTheEnd, reading,
                                      LongLines::kHeadAndTail);
}

}  // namespace lumatrak
