/*
 * Writes a mailer log whose sessions follow one another in time, and books the expected totals and
 * request entries as their lines are written. AppendDay sets the date prefix first, because Line
 * puts it before each text, then runs the day's sessions and moves to the next date. Lines are
 * composed in the shared buffer text_, which each step refills from the start and hands to Line
 * before another step uses it. Choices come from one seeded stream, so a draw added or moved
 * changes the rest of the log.
 */
#include "log_generator.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <set>
#include <string_view>

namespace lumatrak {
namespace {

constexpr std::array<std::string_view, 16> kNameWords = {
    "Blue",   "Lagoon", "Hub",   "Harbour", "Midnight", "Express", "Data",  "Valley",
    "Castle", "Echo",   "North", "Corner",  "Pioneer",  "Archive", "Relay", "Gateway"};
constexpr std::array<std::string_view, 10> kRequestNames = {
    "FILES",     "NODELIST", "NEWFILES", "NODEDIFF.A12", "SDK-1994",
    "GAMES.ZIP", "ABOUT",    "POLICY",   "ALLFILES",     "MAGIC"};
constexpr std::array<int, 5> kLineSpeeds = {2400, 9600, 14400, 28800, 33600};

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Expects a month from 1 to 12. Century years are leap years only when 400 divides them: February
// has 29 days in 2000 and 28 in 2100.
int DaysInMonth(int year, int month) {
  static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

void AppendNumber(std::string* out, int64_t value) {
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  out->append(digits, result.ptr);
}

// Keeps the last two digits and pads with a zero, so 7 gives 07; the value must not be negative.
void AppendTwoDigits(std::string* out, int value) {
  out->push_back(static_cast<char>('0' + value / 10 % 10));
  out->push_back(static_cast<char>('0' + value % 10));
}

// h:mm:ss from an hour on, mm:ss below it.
void AppendDuration(std::string* out, int64_t seconds) {
  // 3725 seconds gives 1:02:05 and 125 gives 02:05: hours are not padded, minutes are.
  if (seconds >= 3600) {
    AppendNumber(out, seconds / 3600);
    out->push_back(':');
    AppendTwoDigits(out, static_cast<int>(seconds / 60 % 60));
  } else {
    AppendTwoDigits(out, static_cast<int>(seconds / 60));
  }
  out->push_back(':');
  AppendTwoDigits(out, static_cast<int>(seconds % 60));
}

}  // namespace

LogGenerator::LogGenerator(const LogGeneratorOptions& options)
    : options_(options), random_(options.seed), day_(options.firstDay) {
  std::set<NodeAddress> seen;
  while (static_cast<int>(systems_.size()) < options_.systemCount) {
    System system;
    const uint64_t kind = Below(10);
    // One draw ties the zone to the range of numbers: kinds 0 to 8 get nets from 100 to 999 and
    // nodes up to 999, while kind 9 falls in zones 3 to 5 and draws both up to 9999.
    system.address.zone = static_cast<uint8_t>(kind < 6 ? 1 : kind < 8 ? 2 : 3 + Below(3));
    system.address.net = static_cast<uint16_t>(kind < 9 ? 100 + Below(900) : 1 + Below(9999));
    system.address.node = static_cast<uint16_t>(kind < 9 ? 1 + Below(999) : 1 + Below(9999));
    system.address.point = static_cast<uint16_t>(Below(8) == 0 ? 1 + Below(99) : 0);
    // Addresses are distinct, so each system has its own totals; the names drawn below may repeat.
    if (!seen.insert(system.address).second) continue;
    system.addressText = FormatNodeAddress(system.address);
    system.name.append(kNameWords[Below(kNameWords.size())]);
    system.name.push_back(' ');
    system.name.append(kNameWords[Below(kNameWords.size())]);
    system.name.append(Below(2) == 0 ? " BBS" : " Node");
    systems_.push_back(std::move(system));
  }
}

// The minute counts from midnight, 0 to 1439: 754 is written as 12:34. The text may be a view of
// text_, which is left untouched here.
void LogGenerator::Line(std::string* out, int minute, std::string_view text) {
  out->append(prefix_);
  AppendTwoDigits(out, minute / 60);
  out->push_back(':');
  AppendTwoDigits(out, minute % 60);
  out->append("  ");
  out->append(text);
  out->append("\r\n");
}

void LogGenerator::Transfer(std::string* out, int minute, int speed, bool sent,
                            ExpectedTotals* totals) {
  // Some ten bits a byte, less a little for errors and turnarounds.
  const int64_t cps = speed / 10 - static_cast<int64_t>(Below(static_cast<uint64_t>(speed / 80)));
  const uint64_t size_class = Below(20);
  const int64_t bytes = size_class == 0   ? 0
                        : size_class < 14 ? static_cast<int64_t>(Below(60000))
                        : size_class < 19 ? static_cast<int64_t>(Below(2000000))
                                          : static_cast<int64_t>(Below(60000000));
  const int64_t seconds = bytes / cps;
  const bool aborted = Below(25) == 0;
  text_.assign(sent ? "TX -S: " : "RX -R: ");
  AppendNumber(&text_, bytes);
  text_.append("b, ");
  AppendDuration(&text_, seconds);
  text_.append(", ");
  AppendNumber(&text_, cps);
  // An aborted transfer's note ends with a full stop, which makes the line unusable.
  text_.append(aborted ? " cps, carrier lost." : " cps");
  Line(out, minute, text_);
  // The line stays in the log but out of the totals. Its system was listed at the address line, so
  // it can end the day with no traffic.
  if (aborted) return;
  // A transfer of less than a second is printed as 00:00 but booked as one: 500 bytes at 2600 cps,
  // for example.
  const int64_t counted = seconds == 0 ? 1 : seconds;
  if (sent) {
    totals->bytesSent += bytes;
    totals->sendSeconds += counted;
  } else {
    totals->bytesReceived += bytes;
    totals->receiveSeconds += counted;
  }
}

// A file request and the line that answers it, with the entry it yields.
void LogGenerator::Request(std::string* out, int minute, const System& system, GeneratedDay* day) {
  const std::string_view name = kRequestNames[Below(kRequestNames.size())];
  text_.assign("File(s) requested: ");
  text_.append(name);
  Line(out, minute, text_);
  // Falls between a request and its answer, and the entry is expected all the same: a reader has
  // to keep the request open across an undated line.
  if (options_.undatedLines && Below(10) == 0) out->append("  -- request noted --\r\n");
  // 0 finds nothing and yields no entry, 1 sends a file of unknown size, and 2 to 7 state the
  // size.
  const uint64_t outcome = Below(8);
  if (outcome == 0) {
    Line(out, minute, "Nothing found to send");
  } else {
    const int64_t size = static_cast<int64_t>(Below(500000));
    text_.assign("Sending ");
    text_.append(name);
    // The entry spells out the point even when it is zero: 1:234/5 becomes 1:234/5.0.
    std::string entry = system.address.point == 0 ? system.addressText + ".0" : system.addressText;
    entry.append(" requested ");
    entry.append(name);
    entry.push_back('(');
    if (outcome == 1) {
      text_.append(" (size unknown)");
    } else {
      text_.append(" (");
      AppendNumber(&text_, size);
      text_.append("b) as requested");
      AppendNumber(&entry, size);
      entry.push_back('b');
    }
    // Numbers are not padded: an entry for 7 March 1994 ends in (1200b) on 3/7/94. With an unknown
    // size the parentheses stay empty.
    entry.append(") on ");
    AppendNumber(&entry, day->date.month);
    entry.push_back('/');
    AppendNumber(&entry, day->date.day);
    entry.push_back('/');
    AppendNumber(&entry, day->date.year);
    Line(out, minute, text_);
    day->requestEntries.push_back(std::move(entry));
  }
}

// An address line and one or two transfers: no calls, connects or ends.
void LogGenerator::DenseSession(std::string* out, int minute, GeneratedDay* day) {
  const System& system = systems_[Below(systems_.size())];
  const int speed = kLineSpeeds[Below(kLineSpeeds.size())];
  text_.assign(system.addressText);
  text_.append(" connected");
  Line(out, minute, text_);
  // Lists the system even if its transfers all abort. Request adds only to requestEntries, so this
  // reference holds through the transfers.
  ExpectedTotals& totals = day->systems[system.address];
  if (Below(50) == 0) Request(out, minute, system, day);
  const int transfers = 1 + static_cast<int>(Below(2));
  for (int i = 0; i < transfers; ++i) Transfer(out, minute, speed, Below(2) == 0, &totals);
}

void LogGenerator::Session(std::string* out, int minute, GeneratedDay* day) {
  if (options_.dense) {
    DenseSession(out, minute, day);
    return;
  }
  const System& system = systems_[Below(systems_.size())];
  const bool outgoing = Below(5) < 3;
  if (outgoing) {
    text_.assign("Calling ");
    text_.append(system.addressText);
    text_.append(" (");
    text_.append(system.name);
    text_.append(")");
    Line(out, minute, text_);
    // A failed call returns before the address line, so the system called is not listed for the
    // day.
    if (Below(6) == 0) {
      Line(out, minute, "No carrier, will try again later");
      return;
    }
  } else {
    Line(out, minute, "Incoming call");
  }
  const int speed = kLineSpeeds[Below(kLineSpeeds.size())];
  text_.assign("CONNECT ");
  AppendNumber(&text_, speed);
  text_.append("/ARQ/V42bis");
  Line(out, minute, text_);
  // Modem chatter that starts with digits: the address scan must let it pass.
  if (Below(8) == 0) {
    text_.clear();
    AppendNumber(&text_, speed);
    text_.append(" baud carrier detected");
    Line(out, minute, text_);
  }
  text_.assign(system.addressText);
  // Either form of address line names the system that the following transfers are booked to.
  if (Below(2) == 0) {
    text_.append(" (");
    text_.append(system.name);
    text_.append(") connected");
  } else {
    text_.append(" connected at ");
    AppendNumber(&text_, speed);
    text_.append(" baud");
  }
  Line(out, minute, text_);
  ExpectedTotals& totals = day->systems[system.address];

  if (Below(25) == 0) Request(out, minute, system, day);

  // Zero to four transfers; with none, the system is still listed with empty totals.
  const int transfers = static_cast<int>(Below(5));
  for (int i = 0; i < transfers; ++i) Transfer(out, minute, speed, Below(2) == 0, &totals);
  Line(out, minute, "Session ended");
}

void LogGenerator::Advance() {
  if (++day_.day > DaysInMonth(day_.year, day_.month)) {
    day_.day = 1;
    if (++day_.month > 12) {
      day_.month = 1;
      ++day_.year;
    }
  }
}

// Each call continues from the date the last one left in day_, so the days come out in calendar
// order.
GeneratedDay LogGenerator::AppendDay(std::string* out) {
  GeneratedDay day;
  day.date = {static_cast<uint16_t>(day_.month), static_cast<uint16_t>(day_.day),
              static_cast<uint16_t>(day_.year % 100)};
  // Built once a day, such as 03/07/94 and a space. It must be ready before the first Line call,
  // or lines would carry the previous day's date.
  prefix_.clear();
  AppendTwoDigits(&prefix_, day_.month);
  prefix_.push_back('/');
  AppendTwoDigits(&prefix_, day_.day);
  prefix_.push_back('/');
  AppendTwoDigits(&prefix_, day_.year % 100);
  prefix_.push_back(' ');

  Line(out, 0, "Mailer started, waiting for calls");
  const int half = std::max(1, options_.sessionsPerDay / 2);
  // With 40 sessions a day this gives 30 to 50. A setting of 0 can give 0, which the sizing of
  // minutes raises to one.
  const int sessions = options_.sessionsPerDay - half / 2 + static_cast<int>(Below(half + 1));
  // Spread the sessions over the day, in order.
  std::vector<int> minutes(static_cast<size_t>(std::max(1, sessions)));
  // 1 to 1439 is 00:01 to 23:59, so no session comes before the start line at 00:00.
  for (int& minute : minutes) minute = 1 + static_cast<int>(Below(1439));
  // A session writes its lines under a single minute, so sorting the starts is enough to keep the
  // log's times from running backwards.
  std::sort(minutes.begin(), minutes.end());
  for (const int minute : minutes) {
    if (options_.undatedLines && Below(40) == 0) {
      out->append(Below(2) == 0 ? "\r\n" : "  -- operator note: modem reset --\r\n");
    }
    Session(out, minute, &day);
  }
  Advance();
  return day;
}

// Adds whole days until the size is reached, so the text can be longer than asked; a size of 0
// gives an empty log. With days null the expectations are discarded.
std::string GenerateLog(const LogGeneratorOptions& options, size_t bytes,
                        std::vector<GeneratedDay>* days) {
  LogGenerator generator(options);
  std::string log;
  while (log.size() < bytes) {
    GeneratedDay day = generator.AppendDay(&log);
    if (days != nullptr) days->push_back(std::move(day));
  }
  return log;
}

}  // namespace lumatrak
