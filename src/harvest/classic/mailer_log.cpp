#include "harvest/classic/mailer_log.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "harvest/address_scan.h"
#include "harvest/byte_search.h"
#include "harvest/classic/transfer_line.h"
#include "harvest/file_request.h"
#include "platform/line_reader.h"

namespace lumatrak {
namespace {

// Every log line starts with the date, the time and blanks.
constexpr size_t kLinePrefix = 16;
// The transfer marker stands after three characters of the line text.
constexpr size_t kMarkerPosition = 3;

// The marker is "-R: " or "-S: ": only its second character differs.
bool HasMarker(std::string_view lineText, char direction) {
  return lineText.size() >= kMarkerPosition + 4 && lineText[kMarkerPosition] == '-' &&
         lineText[kMarkerPosition + 1] == direction && lineText[kMarkerPosition + 2] == ':' &&
         lineText[kMarkerPosition + 3] == ' ';
}

// A line that would book on the current system, when the day has none yet:
// the system the log selected last joins the day and becomes current.
void SelectCarried(DayParse& day) {
  if (const NodeAddress* carried = day.Carried()) day.tally.Select(*carried);
}

}  // namespace

// ParseDate looks at a line's first bytes only: up to its second "/" and
// the two characters after it. The lines of one day start with the same
// bytes, so the last result stands for every line that repeats them.
DateTriple MailerLog::LineDater::Date(std::string_view line) {
  if (span_ != 0 && SameStart(line)) return date_;
  date_ = ParseDate(line);
  span_ = date_.valid() ? Span(line) : 0;
  if (span_ != 0) std::memcpy(bytes_, line.data(), span_);
  return date_;
}

bool MailerLog::LineDater::SameStartSlowly(std::string_view line) const {
  if (span_ == 0 || line.size() < span_) return false;
  return std::memcmp(line.data(), bytes_, span_) == 0;
}

// The bytes a valid date was read from, or 0 when a longer line could read
// differently (a year of fewer than two characters at the end of the line).
size_t MailerLog::LineDater::Span(std::string_view line) {
  const size_t first = line.find('/');
  const size_t second = line.find('/', first + 1);
  const size_t span = second + 3;
  return span <= line.size() && span <= kMaxSpan ? span : 0;
}

void MailerLog::NoteSelection(std::string_view line) {
  if (!scan_.TakesSelections()) return;
  if (const std::optional<NodeAddress> address = ReadAddressLine(line, kLinePrefix)) {
    scan_.NoteSelected(*address);
  }
}

// Only the last line that names a system counts: the lines are looked at
// from the last one back, each as the reader would have given it out.
void MailerLog::Passed(std::string_view lines) {
  if (!dated_ || !scan_.TakesSelections()) return;
  size_t end = lines.size();
  while (end > 0) {
    size_t start = end;
    while (start > 0 && lines[start - 1] != '\r' && lines[start - 1] != '\n') --start;
    if (start < end) {
      const std::string_view line =
          lines.substr(start, std::min(end - start, LineReader::kMaxLine));
      if (const std::optional<NodeAddress> address = ReadAddressLine(line, kLinePrefix)) {
        scan_.NoteSelected(*address);
        return;
      }
    }
    end = start > 0 ? start - 1 : 0;
  }
}

// All steps run for every line; they do not exclude one another, but a
// line with a transfer marker is never an address line.
void MailerLog::ParseLine(std::string_view line, DayParse& day) {
  const std::string_view lineText =
      line.size() > kLinePrefix ? line.substr(kLinePrefix) : std::string_view();
  DayTally& tally = day.tally;
  HarvestState& state = day.state;
  // A request the day before left pending is settled with this line when
  // the days are stored in order.
  if (!day.readsRequests) {
    day.readsRequests = true;
    day.firstLineText.assign(lineText);
  }
  if (state.requestPending) {
    if (tally.current() == nullptr && FollowUpMatches(lineText, state)) SelectCarried(day);
    const SystemTally* current = tally.current();
    FileRequestFollowUp(lineText, state, current == nullptr ? nullptr : &current->address,
                        day.requests);
  }
  // The label holds a "q", which few lines do.
  if (HasByteFrom(line, kLinePrefix, 'q') && !day.requests.off()) {
    FileRequestDetect(lineText, state, day.requests);
  }
  if (HasMarker(lineText, 'R')) {
    if (tally.current() == nullptr && IsBookableTransferLine(line, kLinePrefix)) {
      SelectCarried(day);
    }
    BookTransferLine(tally, line, kLinePrefix, TransferDirection::kReceived);
  } else if (HasMarker(lineText, 'S')) {
    if (tally.current() == nullptr && IsBookableTransferLine(line, kLinePrefix)) {
      SelectCarried(day);
    }
    BookTransferLine(tally, line, kLinePrefix, TransferDirection::kSent);
  } else if (const std::optional<NodeAddress> address = ReadAddressLine(line, kLinePrefix)) {
    ++tally.Select(*address).contacts;
  }
}

}  // namespace lumatrak
