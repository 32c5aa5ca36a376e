/*
 * Writes a binkd log one day at a time and keeps, beside the text, the totals a harvest of it
 * should store. AppendDay fills a time-ordered queue with whole sessions, then writes the lines
 * that fall before midnight; later ones stay queued for a following call. Totals are booked when a
 * line is written, not when it is queued, so text and expectations agree for sessions that cross
 * days. Choices come from one seeded random stream, so adding, dropping or moving a draw changes
 * the text after it.
 */
#include "binkd_log_generator.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <set>
#include <string_view>

namespace lumatrak {
namespace {

// Times are seconds from the first day's start: 90061 is day 1 at 01:01:01, by quotient and
// remainder.
constexpr int64_t kDay = 86400;
constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::array<std::string_view, 6> kSuffixes = {".pkt", ".su0", ".mo1",
                                                       ".tu2", ".we3", ".tic"};
constexpr std::array<std::string_view, 8> kNames = {
    "Blue Lagoon", "Harbour Hub",  "Midnight Express", "Data Valley",
    "Echo Castle", "North Corner", "Pioneer Archive",  "Relay Gateway"};

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Works on its own copy of the date; 31 December 2089 rolls both month and year and gives 1
// January 2090.
CalendarDate Advance(CalendarDate d) {
  if (++d.day > DaysInMonth(d.year, d.month)) {
    d.day = 1;
    if (++d.month > 12) {
      d.month = 1;
      ++d.year;
    }
  }
  return d;
}

void AppendNumber(std::string* out, int64_t value) {
  // An int64_t takes at most 20 characters with its sign, so the conversion cannot run out of room
  // and its error code is not looked at.
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  out->append(digits, result.ptr);
}

void AppendTwoDigits(std::string* out, int64_t value) {
  out->push_back(static_cast<char>('0' + value / 10 % 10));
  out->push_back(static_cast<char>('0' + value % 10));
}

std::string Number(int64_t value) {
  std::string text;
  AppendNumber(&text, value);
  return text;
}

}  // namespace

// The xor gives this log another random stream than LogGenerator has for the same seed. systems_
// is filled here and not changed afterwards, so Session can hold a reference into it.
BinkdLogGenerator::BinkdLogGenerator(const LogGeneratorOptions& options)
    : options_(options), random_(options.seed ^ 0xB1D0B1D0u) {
  std::set<NodeAddress> seen;
  while (static_cast<int>(systems_.size()) < options_.systemCount) {
    System system;
    const uint64_t kind = Below(10);
    // Seven in ten systems are in zone 2; the rest draw a zone from 1 to 5, which can be 2 again.
    system.node.zone = static_cast<uint8_t>(kind < 7 ? 2 : 1 + Below(5));
    system.node.net = static_cast<uint16_t>(100 + Below(5000));
    system.node.node = static_cast<uint16_t>(1 + Below(999));
    system.node.point = static_cast<uint16_t>(Below(6) == 0 ? 1 + Below(99) : 0);
    // A repeated address is dropped and drawn anew, so systemCount counts distinct addresses and
    // no two systems share expected totals.
    if (!seen.insert(system.node).second) continue;
    system.address = FormatNodeAddress(system.node) + "@fidonet";
    systems_.push_back(std::move(system));
  }
  dates_.push_back(options_.firstDay);
}

// "16 Dec 18:18:56" for a time counted from the first day's start.
std::string BinkdLogGenerator::Stamp(int64_t time) const {
  // dates_ must already reach this day. It does, because Emit gets only lines from before the end
  // of the day being written.
  const CalendarDate& date = dates_[static_cast<size_t>(time / kDay)];
  const int64_t second = time % kDay;
  std::string stamp;
  AppendTwoDigits(&stamp, date.day);
  stamp.push_back(' ');
  stamp.append(kMonths[static_cast<size_t>(date.month - 1)]);
  stamp.push_back(' ');
  AppendTwoDigits(&stamp, second / 3600);
  stamp.push_back(':');
  AppendTwoDigits(&stamp, second / 60 % 60);
  stamp.push_back(':');
  AppendTwoDigits(&stamp, second % 60);
  return stamp;
}

// Queues a line that carries no traffic. Mark 0 stands for the empty line and leaves the text
// empty; a non-null lists makes the node appear among the systems of the day the line is written
// on.
void BinkdLogGenerator::Push(int64_t time, char mark, int pid, std::string message,
                             const NodeAddress* lists) {
  Pending line{};
  line.time = time;
  // A priority queue does not keep equal entries in order; the running number makes lines of the
  // same second come out as they were pushed.
  line.order = order_++;
  line.mark = mark;
  if (lists != nullptr) {
    line.lists = true;
    line.node = *lists;
  }
  if (mark != 0) {
    line.text = " [" + Number(pid) + "] ";
    line.text.append(message);
  }
  pending_.push(std::move(line));
}

// binkd's CPS is the size over the whole seconds, with two decimals; the
// harvest books size / CPS to the nearest second, at least one.
void BinkdLogGenerator::PushTransfer(int64_t time, int pid, bool sent, const System& system,
                                     int64_t bytes, int64_t seconds, const std::string& name) {
  // Size times 100 over seconds, rounded to the nearest: 1000 bytes in 3 seconds is 200003 / 6 =
  // 33333, printed as 333.33. Seconds must not be zero.
  const int64_t hundredths = (bytes * 200 + seconds) / (2 * seconds);
  std::string message = sent ? "sent: /var/spool/ftn/outb/" + name : "rcvd: " + name;
  message.append(" (");
  AppendNumber(&message, bytes);
  message.append(", ");
  AppendNumber(&message, hundredths / 100);
  message.push_back('.');
  AppendTwoDigits(&message, hundredths % 100);
  message.append(" CPS, ");
  message.append(system.address);
  message.push_back(')');
  // Filled here because Push cannot pass the traffic fields; sharing order_ keeps the line in its
  // place among the session's others.
  Pending line{};
  line.time = time;
  line.order = order_++;
  line.mark = '+';
  line.text = " [" + Number(pid) + "] " + message;
  line.transfer = true;
  line.sent = sent;
  line.node = system.node;
  line.bytes = bytes;
  // Worked back from the printed rate: 1000 bytes at 33333 hundredths is 233333 / 66666 = 3
  // seconds. An empty file has rate 0, which cannot be divided by, so it counts as one second.
  const int64_t booked = hundredths == 0 ? 1 : (bytes * 200 + hundredths) / (2 * hundredths);
  line.seconds = booked < 1 ? 1 : booked;
  pending_.push(std::move(line));
}

// Queues one session's lines in a single go, with t moving on only as files are transferred. A
// refused call, a wrong password and a kill each return early, leaving out the lines that would
// follow.
void BinkdLogGenerator::Session(int64_t start) {
  const System& system = systems_[Below(systems_.size())];
  const int pid = ++pid_;
  const bool outgoing = Below(2) == 0;
  int64_t t = start;
  if (outgoing) {
    Push(t, '+', pid, "call to " + system.address);
    Push(t, ' ', pid, "trying 10.0.0.7 [10.0.0.7]:24554...");
    if (Below(12) == 0) {
      Push(t, '?', pid, "connection to " + system.address + " failed: Connection refused",
           &system.node);
      Push(t, ' ', pid, "session closed, quitting...");
      return;
    }
    Push(t, ' ', pid, "connected");
    Push(t, '+', pid, "outgoing session with 10.0.0.7:24554");
  } else {
    Push(t, '-', managerPid_, "incoming from 10.0.0.9 (" + Number(40000 + Below(20000)) + ")");
    Push(t, '+', pid, "incoming session with 10.0.0.9");
  }
  Push(t, '-', pid, "SYS " + std::string(kNames[Below(kNames.size())]));
  Push(t, '+', pid, "addr: " + system.address);
  const std::string to = (outgoing ? "to " : "from ") + system.address;
  if (Below(20) == 0) {
    Push(t, '?', pid, outgoing ? "rerror: Bad password" : "`CRAM-MD5-5f3c': incorrect password");
    Push(t, '+', pid, "done (" + to + ", failed, S/R: 0/0 (0/0 bytes))", &system.node);
    return;
  }
  Push(t, '+', pid, "pwd protected session (MD5)");
  const int files = static_cast<int>(Below(6));
  const bool killed = Below(25) == 0;
  // Runs from 0 to files inclusive. When it equals files the loop never reaches it, so a session
  // drawn as killed still ends normally, as does one without files.
  const int killAt = static_cast<int>(Below(static_cast<uint64_t>(files) + 1));
  int64_t sentBytes = 0;
  int64_t receivedBytes = 0;
  int sentFiles = 0;
  int receivedFiles = 0;
  for (int i = 0; i < files; ++i) {
    const bool sent = Below(2) == 0;
    const uint64_t sizeClass = Below(20);
    // Of twenty files, on average one is empty, thirteen have 60 to 60059 bytes, five stay under
    // 3000000 and one under 60000000.
    const int64_t bytes = sizeClass == 0   ? 0
                          : sizeClass < 14 ? static_cast<int64_t>(60 + Below(60000))
                          : sizeClass < 19 ? static_cast<int64_t>(Below(3000000))
                                           : static_cast<int64_t>(Below(60000000));
    // From a slow link to a fast one: long sessions overlap, and their lines interleave.
    const int64_t speed = 1000 + static_cast<int64_t>(Below(100000));
    // At least one second, since PushTransfer divides by it. Near 60000000 bytes at 1000 a second
    // take over 16 hours.
    const int64_t seconds = std::max<int64_t>(1, bytes / speed);
    std::string name;
    // The name draws are made only when the option is set, so leaving it off spends none. Long
    // names have 200 to 4199 characters before the suffix.
    const size_t length = options_.longFileNames && Below(8) == 0 ? 200 + Below(4000) : 8;
    for (size_t k = 0; k < length; ++k) name.push_back("0123456789abcdef"[Below(16)]);
    name.append(kSuffixes[Below(kSuffixes.size())]);
    if (sent) {
      Push(t, '+', pid,
           "sending /var/spool/ftn/outb/" + name + " as " + name + " (" + Number(bytes) + ")");
    } else {
      Push(t, '-', pid, "receiving " + name + " (" + Number(bytes) + " byte(s), off 0)");
    }
    // A killed process writes nothing more.
    if (killed && i == killAt) return;
    // The closing lines carry the time the transfer ended, so a file begun before midnight can be
    // booked on the next day.
    t += seconds;
    if (!sent) Push(t, '+', pid, name + " -> /var/spool/ftn/inb/" + name);
    PushTransfer(t, pid, sent, system, bytes, seconds, name);
    (sent ? sentBytes : receivedBytes) += bytes;
    ++(sent ? sentFiles : receivedFiles);
  }
  ++t;
  // The system is listed on the day of this line: if the transfers all ended before midnight and
  // this comes after, the new day lists it without traffic.
  Push(t, '+', pid,
       "done (" + to + ", OK, S/R: " + Number(sentFiles) + "/" + Number(receivedFiles) + " (" +
           Number(sentBytes) + "/" + Number(receivedBytes) + " bytes))",
       &system.node);
  Push(t, ' ', pid, "session closed, quitting...");
  Push(t, ' ', managerPid_, "rc(" + Number(pid) + ")=0");
}

void BinkdLogGenerator::Emit(const Pending& line, std::string* out, GeneratedDay* day) {
  if (line.mark == 0) {
    out->push_back('\n');  // binkd's empty line before a start
    return;
  }
  out->push_back(line.mark);
  out->push_back(' ');
  out->append(Stamp(line.time));
  out->append(line.text);
  out->push_back('\n');
  // A system whose sessions only failed, or whose calls found nobody, is
  // listed with no traffic.
  if (line.lists) day->systems[line.node];
  if (!line.transfer) return;
  // Whatever its own date, a line is booked on the day being written: a late
  // line of the day before comes after this day's first line.
  ExpectedTotals& totals = day->systems[line.node];
  if (line.sent) {
    totals.bytesSent += line.bytes;
    totals.sendSeconds += line.seconds;
  } else {
    totals.bytesReceived += line.bytes;
    totals.receiveSeconds += line.seconds;
  }
}

GeneratedDay BinkdLogGenerator::AppendDay(std::string* out) {
  const int64_t begin = dayIndex_ * kDay;
  const int64_t end = begin + kDay;
  // Dates for today and for sessions that run into the next days.
  while (static_cast<int64_t>(dates_.size()) < dayIndex_ + 3)
    dates_.push_back(Advance(dates_.back()));
  const CalendarDate& date = dates_[static_cast<size_t>(dayIndex_)];
  GeneratedDay day;
  day.date = {static_cast<uint16_t>(date.month), static_cast<uint16_t>(date.day),
              static_cast<uint16_t>(date.year % 100)};

  if (dayIndex_ == 0 || (options_.undatedLines && Below(7) == 0)) {
    const int64_t t = dayIndex_ == 0 ? begin : begin + static_cast<int64_t>(Below(kDay));
    // The manager takes its pid from the sessions' counter, so none is used twice: on the first
    // day 4000 becomes 4002, and the first session gets 4003.
    managerPid_ = pid_ += 2;
    // The three lines share one time, so push order alone keeps the empty line ahead of BEGIN.
    Push(t, 0, 0, "");
    Push(t, ' ', managerPid_, "BEGIN, binkd/1.1a-115/Linux -s /etc/binkd/binkd.cfg");
    Push(t, ' ', managerPid_, "servmgr started");
  }
  const int half = std::max(1, options_.sessionsPerDay / 2);
  // With 40 sessions a day, half is 20 and the day gets 30 to 50.
  const int sessions =
      std::max(1, options_.sessionsPerDay - half / 2 + static_cast<int>(Below(half + 1)));
  for (int i = 0; i < sessions; ++i) Session(begin + static_cast<int64_t>(Below(kDay)));
  // Often a session in the last seconds of the day, running past midnight.
  if (Below(2) == 0) Session(end - 1 - static_cast<int64_t>(Below(3)));

  bool written = false;
  while (!pending_.empty() && pending_.top().time < end) {
    // Copied before the pop, which would leave a reference to the top dangling.
    const Pending line = pending_.top();
    pending_.pop();
    // Now and then a process writes its last seconds after another process
    // has begun the new day: held back, and written after that day's first line.
    if (written && line.mark != 0 && line.time >= end - 3 && Below(2) == 0) {
      // Not booked yet: Emit does that when the line is written, so its traffic counts for the
      // following day.
      late_.push_back(line);
      continue;
    }
    Emit(line, out, &day);
    if (!written) {
      written = true;
      for (const Pending& late : late_) Emit(late, out, &day);
      late_.clear();
    }
  }
  ++dayIndex_;
  return day;
}

// Stops after whole days, so the text can exceed the wanted size. Lines still queued or held back
// by then are dropped from text and totals alike.
std::string GenerateBinkdLog(const LogGeneratorOptions& options, size_t bytes,
                             std::vector<GeneratedDay>* days) {
  BinkdLogGenerator generator(options);
  std::string log;
  while (log.size() < bytes) {
    GeneratedDay day = generator.AppendDay(&log);
    if (days != nullptr) days->push_back(std::move(day));
  }
  return log;
}

}  // namespace lumatrak
