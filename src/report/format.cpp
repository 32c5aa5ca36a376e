/*
 * Turns the report's figures into lines of fixed-column text. Byte counts and durations are
 * formatted first, and their lengths then decide the blanks that right-align them. A system's line
 * is built from left to right, each padding depending on what is already in the line, so the order
 * of the appends matters. Byte counts are cut to their unit and not rounded.
 */
#include "report/format.h"

#include "store/node_address.h"
#include "text/date.h"
#include "text/text.h"

namespace lumatrak {
namespace {

constexpr int kSentColumn = 24;
// A width counts from the end of the value before it, a column from the start of the line. In the
// combined layout a sent value that overruns column 24 therefore shifts the later values with it.
constexpr int kReceivedWidth = 18;   // combined: received value ends in column 42
constexpr int kTotalTimeWidth = 20;  // combined: total time ends in column 62
constexpr int kSeparateReceivedColumn = 49;
constexpr int kMinimumNumberWidth = 3;

// Right-aligns a number in the minimum field; a longer one is kept whole.
std::string RightAligned(const std::string& number) {
  // The length is made signed first, so a number longer than the field gives a negative count, for
  // which Blanks returns the empty text.
  return Blanks(kMinimumNumberWidth - static_cast<int>(number.size())) + number;
}

// The blanks before a value of `width` characters meant to end after
// `room` more columns. A value that would overlap what is before it keeps
// one blank so the columns stay readable.
std::string Pad(int room, size_t width) {
  // Taken as signed numbers: an unsigned difference would turn a value too wide for its room into
  // a huge count of blanks.
  const int pad = room - static_cast<int>(width);
  return pad < 0 ? std::string(1, ' ') : Blanks(pad);
}

// The value's last character lands in `column` when there is room: a line of 10 characters, column
// 24 and a value of 5 get 9 blanks.
void AppendPadded(std::string& line, int column, const std::string& value) {
  line.append(Pad(column - static_cast<int>(line.size()), value.size()));
  line.append(value);
}

std::string TwoDigits(int64_t value) {
  std::string text;
  if (value < 10) text.push_back('0');
  text.append(IntToText(value));
  return text;
}

}  // namespace

std::string Blanks(int n) { return n > 0 ? std::string(static_cast<size_t>(n), ' ') : ""; }

std::string FormatBytes(const Real6& bytes) {
  // Both limits belong to the smaller unit: exactly 1048576 bytes are still 1024K, and exactly
  // 51200 are 51200b.
  if (CompareReal6(bytes, Real6::FromInteger(1048576)) > 0) {
    // Exact hundredths of a mebibyte: no rounding through a double.
    const __int128 hundredths = bytes.TruncatedScaled(100, 20);
    // The value is above the limit and so positive, which keeps the remainder within 0 to 99 and
    // each digit within 0 to 9. 1572864 bytes are 150 hundredths and give 1.50M.
    const auto cents = static_cast<int>(hundredths % 100);
    std::string number = Int128ToText(hundredths / 100);
    number.push_back('.');
    number.push_back(static_cast<char>('0' + cents / 10));
    number.push_back(static_cast<char>('0' + cents % 10));
    return RightAligned(number) + "M";
  }
  if (CompareReal6(bytes, Real6::FromInteger(51200)) > 0) {
    return RightAligned(Int128ToText(bytes.TruncatedScaled(1, 10))) + "K";
  }
  return RightAligned(Int128ToText(bytes.Truncated())) + "b";
}

std::string FormatDuration(__int128 seconds) {
  if (seconds < 0) {
    // The magnitude as unsigned, so even the most negative count has one.
    const auto magnitude = static_cast<unsigned __int128>(-(seconds + 1)) + 1;
    std::string text(1, '-');
    text.append(FormatDuration(static_cast<__int128>(magnitude)));
    return text;
  }
  const __int128 hours = seconds / 3600;
  // At most 3599, so the minutes and the seconds both stay below 60. 3725 seconds are 1 hour and a
  // rest of 125, which gives 01:02:05.
  const auto rest = static_cast<int64_t>(seconds - hours * 3600);
  std::string text;
  if (hours > 0) {
    if (hours < 10) text.push_back('0');
    text.append(Int128ToText(hours));
    text.push_back(':');
  }
  text.append(TwoDigits(rest / 60));
  text.push_back(':');
  text.append(TwoDigits(rest % 60));
  return text;
}

std::string FormatTitle(const DateTriple& start, const DateTriple& end) {
  std::string title = "Lumatrak - Reporting on ";
  title.append(DateText(start));
  title.append(" to ");
  DateTriple shown_end = end;
  // The year 2009 becomes 9 before DateText writes it; the start date is written with its year
  // unchanged.
  shown_end.year = static_cast<uint16_t>(end.year % 100);
  title.append(DateText(shown_end));
  return title;
}

// The blanks are written out by hand, so a change of the column constants has to be carried over
// into these texts.
std::string FormatColumnHeader(ReportLayout layout) {
  if (layout == ReportLayout::kCombined) {
    return "System              Sent            Received          Total Time";
  }
  return "System              Sent/Time            Received/Time";
}

std::string FormatSystemLine(const SystemTotals& system, ReportLayout layout) {
  std::string line = FormatNodeAddress(system.address);
  AppendPadded(line, kSentColumn, FormatBytes(system.bytesSent));
  if (layout == ReportLayout::kCombined) {
    const std::string received = FormatBytes(system.bytesReceived);
    line.append(Pad(kReceivedWidth, received.size()));
    line.append(received);
    // Widened before the addition, so the sum is taken in 128 bits.
    const std::string total =
        FormatDuration(static_cast<__int128>(system.sendSeconds) + system.receiveSeconds);
    line.append(Pad(kTotalTimeWidth, total.size()));
    line.append(total);
  } else {
    // Only the byte count is aligned. The slash and the time run on after it, and the received
    // value is then padded from wherever the line has got to, up to column 49.
    line.push_back('/');
    line.append(FormatDuration(system.sendSeconds));
    AppendPadded(line, kSeparateReceivedColumn, FormatBytes(system.bytesReceived));
    line.push_back('/');
    line.append(FormatDuration(system.receiveSeconds));
  }
  return line;
}

std::vector<std::string> FormatTotalsBlock(ReportLayout layout, int64_t systems,
                                           __int128 sendSeconds, __int128 receiveSeconds,
                                           const Real6& bytesSent, const Real6& bytesReceived) {
  // Six lines in the combined layout and seven in the separate one, counting the empty line that
  // sets the block off.
  std::vector<std::string> lines;
  lines.emplace_back();
  lines.emplace_back("Totals:");
  lines.push_back("  Systems Contacted - " + IntToText(systems));
  if (layout == ReportLayout::kCombined) {
    lines.push_back("  Connect Time      - " + FormatDuration(sendSeconds + receiveSeconds));
  } else {
    lines.push_back("  Send Time         - " + FormatDuration(sendSeconds));
    lines.push_back("  Receive Time      - " + FormatDuration(receiveSeconds));
  }
  lines.push_back("  Data Sent         - " + FormatBytes(bytesSent));
  lines.push_back("  Data Received     - " + FormatBytes(bytesReceived));
  return lines;
}

}  // namespace lumatrak
