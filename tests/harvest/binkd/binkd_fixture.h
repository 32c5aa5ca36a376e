#pragma once

#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "harvest/binkd/binkd_log.h"
#include "harvest/harvest_fixture.h"
#include "platform/line_reader.h"
#include "support/gzip.h"

namespace lumatrak::testing {

// A harvest of binkd logs over an in-memory directory.
class BinkdHarvestTest : public HarvestTest {
 protected:
  // "+ 16 Dec 18:18:56 [100] message"
  static std::string B(std::string_view day, std::string_view time, std::string_view message,
                       int pid = 100, char mark = '+') {
    std::string line{mark, ' '};
    line.append(day).append(" ").append(time).append(" [").append(std::to_string(pid));
    line.append("] ").append(message);
    return line;
  }

  // A "sent:" or "rcvd:" message for `bytes` moved in `seconds`, as binkd
  // writes it: CPS is the size over the whole seconds.
  static std::string Moved(bool sent, int64_t bytes, int seconds, std::string_view address) {
    char cps[64];
    std::snprintf(cps, sizeof cps, "%.2f", static_cast<double>(bytes) / seconds);
    std::string message = sent ? "sent: /var/spool/ftn/outb/f.pkt (" : "rcvd: f.pkt (";
    message.append(std::to_string(bytes)).append(", ").append(cps).append(" CPS, ");
    return message.append(address).append(")");
  }
  static std::string Sent(int64_t bytes, int seconds, std::string_view address) {
    return Moved(true, bytes, seconds, address);
  }
  static std::string Rcvd(int64_t bytes, int seconds, std::string_view address) {
    return Moved(false, bytes, seconds, address);
  }

  static std::string Text(std::initializer_list<std::string> lines) {
    std::string text;
    for (const std::string& line : lines) text.append(line).append("\n");
    return text;
  }

  // A log last changed on `changed`.
  void WriteBinkd(const std::string& name, std::initializer_list<std::string> lines,
                  CalendarDate changed) {
    WriteBinkdText(name, Text(lines), changed);
  }
  void WriteBinkdText(const std::string& name, std::string text, CalendarDate changed) {
    fs_.WriteFile(name, std::move(text));
    fs_.SetModificationDate(name, changed);
  }

  void Logs(std::initializer_list<std::string> names) { settings_.extra.logs = names; }

  // Harvests `text` as a log surveyed with `keptStarts` day starts kept and
  // anchored at `lastChange`: the days past those starts are read line by line.
  void HarvestSurveyed(const std::string& text, size_t keptStarts, CalendarDate lastChange) {
    fs_.WriteFile("binkd", text);
    int error = 0;
    std::unique_ptr<File> file = fs_.Open("binkd", OpenMode::kRead, &error);
    BinkdLog log(keptStarts);
    LineReader reader(*file);
    std::string_view line;
    for (uint64_t number = 0; reader.ReadLine(&line); ++number) log.Survey(number, line);
    log.Anchor(lastChange);
    Platform platform{fs_, console_, clock_};
    DayScan scan(platform, settings_);
    std::optional<BinkdDay> running;
    log.Harvest(scan, *file, &running);
    scan.Finish();
  }
};

}  // namespace lumatrak::testing
