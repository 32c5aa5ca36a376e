#include "harvest/binkd/binkd_log.h"

#include <cstring>

#include "harvest/binkd/binkd_session_figures.h"
#include "harvest/binkd/binkd_sessions.h"
#include "harvest/binkd/binkd_transfer.h"
#include "platform/cut_checked_file.h"

namespace lumatrak {
namespace {

// Whether the line holds `word` where a stamp has its date: " 16 Dec ".
bool DateWordIs(std::string_view line, uint64_t word) {
  uint64_t bytes;
  if (line.size() < 1 + sizeof bytes) return false;
  std::memcpy(&bytes, line.data() + 1, sizeof bytes);
  return bytes == word;
}

// Books a harvested day's transfer lines: here, or on the thread that
// parses the day.
class DayBooking {
 public:
  DayBooking(DayScan& scan, bool harvesting)
      : scan_(&scan), aside_(harvesting ? scan.aside() : nullptr) {}
  void Book(std::string_view line, std::string_view message) {
    if (aside_ != nullptr) {
      aside_->Add(line);
    } else {
      BookBinkdTransfer(scan_->day().tally, message);
    }
  }

 private:
  DayScan* scan_;
  DayParser* aside_;
};

// The first four bytes of a message, as one word.
constexpr uint32_t Head(const char (&text)[5]) {
  return static_cast<uint32_t>(static_cast<uint8_t>(text[0])) |
         static_cast<uint32_t>(static_cast<uint8_t>(text[1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(text[2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(text[3])) << 24;
}

// What a line asks of the harvest: a transfer to book (on a harvested
// day), a line that may tell about a session, or nothing.
enum class LineUse : uint8_t { kNone, kTransfer, kSession };

// Every line is told apart here, by the first word of its message. The
// session lines are the marked ones (they give a failure's reason) and
// "addr:", "call to", "done", "outgoing session", "incoming session" (not
// the manager's "incoming from") and "connection to" (not "connected"). The
// "sent:" and "rcvd:" lines are booked as transfers, with their files, on
// a harvested day: the tracker need not count them again.
LineUse UseOf(std::string_view line, std::string_view message, bool harvesting) {
  uint32_t head = 0;
  if (message.size() >= sizeof head) std::memcpy(&head, message.data(), sizeof head);
  if (harvesting && (head == Head("sent") || head == Head("rcvd")) && message.size() >= 6 &&
      message[4] == ':' && message[5] == ' ') {
    return LineUse::kTransfer;
  }
  if (line[0] == '?' || line[0] == '!') return LineUse::kSession;
  if (message.size() < 10) return LineUse::kNone;
  switch (head) {
    case Head("addr"):
    case Head("call"):
    case Head("done"):
    case Head("outg"):
      return LineUse::kSession;
    case Head("inco"):
      return message[9] == 's' ? LineUse::kSession : LineUse::kNone;
    case Head("conn"):
      return message[7] == 'i' ? LineUse::kSession : LineUse::kNone;
    default:
      return LineUse::kNone;
  }
}

// Feeds a line to the sessions it may tell about; what ends on a harvested
// day is booked on it, on the system it names.
void FollowSession(BinkdSessions& sessions, std::string_view line, std::string_view message,
                   const BinkdDay& lineDay, int32_t secondOfDay, DayScan& scan, bool harvesting) {
  const std::optional<uint32_t> pid = BinkdProcessId(line);
  if (!pid) return;
  // A session names itself in its first "addr:" line; the address of each
  // further one is not read (a busy node names a dozen), nor that of its
  // done line.
  const bool named = sessions.Named(*pid);
  if (named && message.starts_with("addr: ")) return;
  const SessionEvent event = ReadSessionEvent(line[0], message, !named);
  if (event.kind == SessionEventKind::kNone) return;
  const SessionOutcome outcome = sessions.Feed(*pid, lineDay, secondOfDay, event);
  if (harvesting) BookSessionOutcome(outcome, scan.links());
}

DateTriple ToDateTriple(const BinkdDay& day) {
  return {day.day.month, day.day.day, static_cast<uint16_t>((day.year % 100 + 100) % 100)};
}

}  // namespace

void BinkdLog::Survey(uint64_t lineNumber, std::string_view line) {
  lineCount_ = lineNumber + 1;
  BinkdStamp stamp;
  if (!stamps_.Read(line, &stamp)) return;
  if (!calendar_.started()) first_ = stamp;
  if (!calendar_.Step(stamp.date)) return;
  std::memcpy(&runningWord_, line.data() + 1, sizeof runningWord_);
  if (stretches_.size() < maxStretches_) {
    stretches_.push_back({lineNumber, calendar_.day(), calendar_.newYears()});
  } else {
    stretches_.back().mixed = true;
  }
}

uint64_t BinkdLog::SurveyRunningDay(LineReader& reader) {
  if (!calendar_.started() || !calendar_.atRunningDay()) return 0;
  // Their stamp, if it reads, names the running day: Step would change nothing.
  const uint64_t passed = reader.SkipLinesWith(1, runningWord_);
  lineCount_ += passed;
  return passed;
}

void BinkdLog::Anchor(const CalendarDate& lastChange) {
  const MonthDay changeDay{static_cast<uint8_t>(lastChange.month),
                           static_cast<uint8_t>(lastChange.day)};
  lastYear_ = YearOfLastDay(calendar_.lineDay(), lastChange.year, changeDay);
}

BinkdDay BinkdLog::DateOf(MonthDay day, int64_t newYears) const {
  return {lastYear_ - (calendar_.lineYears() - newYears), day};
}

LogStart BinkdLog::start() const {
  const Stretch& first = stretches_.front();
  return {lastYear_ - calendar_.lineYears(), first.day.month, first.day.day, first_.secondOfDay};
}

void BinkdLog::ParseLine(std::string_view line, DayParse& day) {
  BookBinkdTransfer(day.tally, BinkdMessage(line));
}

void BinkdLog::Harvest(DayScan& scan, File& text, std::optional<BinkdDay>* running) const {
  // The running day handed over from the log before, while this log's
  // lines are of that day or the day before it.
  std::optional<BinkdDay> carried = *running;
  const auto booked = [&carried](const BinkdDay& day) {
    if (carried && (day == *carried || IsDayBefore(day, *carried))) return *carried;
    carried.reset();
    return day;
  };
  // Entered on the scan: each harvested day tells everything of its links.
  const auto enter = [&scan](const BinkdDay& day) {
    const bool harvesting = scan.EnterLine(ToDateTriple(day));
    if (harvesting) scan.links().known = LinkFigures::kAll;
    return harvesting;
  };
  std::unique_ptr<LineReader> reader;
  uint64_t next = 0;  // the number of the line the reader gives next
  std::string_view line;
  // Sessions interleave across days: one tracker for every stretch read.
  BinkdSessions sessions;
  for (size_t i = 0; i < stretches_.size(); ++i) {
    const Stretch& stretch = stretches_[i];
    const bool last = i + 1 == stretches_.size();
    *running = booked(DateOf(stretch.day, stretch.newYears));
    bool harvesting = enter(**running);
    if (!harvesting && !stretch.mixed) continue;
    if (!reader) {
      scan.Settle();  // what the store's thread has in hand comes first
      text.Seek(0);
      // The log itself, or the copy of standard input in a scratch file.
      reader = MakeLogReader(text, Reading::kAhead);
      scan.ParseDaysAside(&ParseLine);
    }
    DayBooking booking(scan, harvesting);
    while (next < stretch.firstLine && reader->ReadLine(&line)) ++next;
    // Lines binkd wrote after the first pass are left to the next run.
    const uint64_t end = last ? lineCount_ : stretches_[i + 1].firstLine;
    // The calendar as it stood at the stretch's first line.
    BinkdCalendar calendar;
    calendar.Step(stretch.day);
    const int64_t newYears = stretch.newYears;
    BinkdStampReader stamps;
    // The date bytes of a line read on the running day; 0 before one.
    uint64_t runningWord = 0;
    while (next < end && reader->ReadLine(&line)) {
      ++next;
      if (runningWord != 0 && calendar.atRunningDay() && DateWordIs(line, runningWord)) {
        // The running day's date after a line of it: its stamp, if it reads,
        // changes nothing, and only a transfer or a session line is booked.
        const std::string_view message = BinkdMessage(line);
        const LineUse use = UseOf(line, message, harvesting);
        if (use == LineUse::kNone) continue;
        BinkdStamp stamp;
        if (use == LineUse::kTransfer) {
          if (stamps.Read(line, &stamp)) booking.Book(line, message);
        } else if (stamps.Read(line, &stamp)) {
          FollowSession(sessions, line, message,
                        DateOf(calendar.day(), newYears + calendar.newYears()), stamp.secondOfDay,
                        scan, harvesting);
        }
        continue;
      }
      BinkdStamp stamp;
      if (!stamps.Read(line, &stamp)) continue;
      if (calendar.Step(stamp.date)) {
        if (!stretch.mixed) {
          // The last line of the first pass, completed since, may start a
          // day: it is left to the next run. Anywhere else the log is not
          // the text the first pass read.
          if (last && next == lineCount_) break;
          throw LogChangedWhileRead(text.name());
        }
        *running = booked(DateOf(calendar.day(), newYears + calendar.newYears()));
        harvesting = enter(**running);
        booking = DayBooking(scan, harvesting);
      }
      if (stamp.date == calendar.day()) {
        std::memcpy(&runningWord, line.data() + 1, sizeof runningWord);
      }
      // Lines of other messages book nothing. Session lines are followed
      // on days not harvested too: a session may end on a harvested one.
      const std::string_view message = BinkdMessage(line);
      const LineUse use = UseOf(line, message, harvesting);
      if (use == LineUse::kTransfer) {
        booking.Book(line, message);
      } else if (use == LineUse::kSession) {
        FollowSession(sessions, line, message,
                      DateOf(calendar.lineDay(), newYears + calendar.lineYears()),
                      stamp.secondOfDay, scan, harvesting);
      }
    }
    // The log ends before the lines the first pass counted: it was cut
    // short (or replaced) since.
    if (next < end) throw LogChangedWhileRead(text.name());
  }
}

}  // namespace lumatrak
