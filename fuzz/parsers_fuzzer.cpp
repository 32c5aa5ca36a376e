// The text readers every input reaches: whole-text integers and reals, dates
// and node addresses, and binkd's session lines. Checks what each promises,
// beyond not crashing.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "harvest/binkd/binkd_session_line.h"
#include "harvest/binkd/binkd_sessions.h"
#include "harvest/binkd/binkd_stamp.h"
#include "store/node_address.h"
#include "store/real6.h"
#include "text/date.h"
#include "text/text.h"

using namespace lumatrak;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  const TextToIntResult integer = TextToInt(text);
  if (!integer.ok() && integer.value != 0) std::abort();
  if (integer.error < 0 || static_cast<size_t>(integer.error) > text.size() + 1) std::abort();

  const TextToReal6Result real = TextToReal6(text);
  if (!real.ok() && !real.value.IsZero()) std::abort();
  // Whole numbers that fit both readers agree exactly.
  if (integer.ok() && text.find('$') == std::string_view::npos &&
      (!real.ok() || real.value.Truncated() != integer.value)) {
    std::abort();
  }

  const DateTriple date = ParseDate(text);
  (void)date;

  if (const auto address = ParseNodeAddress(text)) {
    // What reads must read back to the same address.
    if (ParseNodeAddress(FormatNodeAddress(*address)) != address) std::abort();
  }

  // Each line as binkd's: what its session event reads points into the line,
  // and the sessions it feeds take any order of events.
  BinkdSessions sessions;
  std::string_view rest = text;
  while (!rest.empty()) {
    const std::string_view line = rest.substr(0, rest.find('\n'));
    rest.remove_prefix(line.size() < rest.size() ? line.size() + 1 : rest.size());
    BinkdStamp stamp;
    const bool stamped = ReadBinkdStamp(line, &stamp);
    const std::string_view message = stamped ? BinkdMessage(line) : line;
    const SessionEvent event = ReadSessionEvent(line.empty() ? ' ' : line[0], message);
    for (const std::string_view part : {event.text, event.reasonText}) {
      if (!part.empty() && (part.data() < message.data() ||
                            part.data() + part.size() > message.data() + message.size())) {
        std::abort();
      }
    }
    const uint32_t pid = BinkdProcessId(line).value_or(0);
    const SessionOutcome outcome =
        sessions.Feed(pid % 4, BinkdDay{2000, stamped ? stamp.date : MonthDay{1, 1}},
                      stamped ? stamp.secondOfDay : 0, event);
    if (const auto* done = std::get_if<FinishedSession>(&outcome)) {
      if (done->secondsOnline < 0) std::abort();
    }
  }
  return 0;
}
