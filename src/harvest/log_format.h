#pragma once

#include <compare>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/file_system.h"
#include "platform/line_reader.h"
#include "settings/settings.h"

namespace lumatrak {

// The log formats the harvest reads: the classic mailer's (each line starts
// mm/dd/yy) and binkd's ("+ 16 Dec 18:18:56 [6428] ...", no year).
enum class LogFormat { kClassic, kBinkd };

// What counts of a log's line in the classic format: its first
// LineReader::kMaxLine bytes. A log reader keeps a long line's tail too, for
// binkd's figures at the end.
inline std::string_view ClassicPart(std::string_view line) {
  return line.substr(0, LineReader::kMaxLine);
}

// The format a line is dated in, among those `choice` allows; nullopt for a
// line dated in none; only its ClassicPart is looked at, as a classic log
// always has. A log's format is that of its first dated line: no
// line is dated in both, and lines before the first dated one are passed
// over in either format.
std::optional<LogFormat> DatedFormat(std::string_view line, LogFormatChoice choice);

// When a log starts: the full date and time of its first dated line.
// Several logs are read in this order, whatever their names.
struct LogStart {
  int64_t year = 0;
  int month = 0;
  int day = 0;
  int secondOfDay = 0;

  friend auto operator<=>(const LogStart&, const LogStart&) = default;
};

// The full year of a two-digit one, for putting logs in order: the latest
// year with those last two digits that is not after `currentYear`.
int64_t FullYear(int twoDigitYear, int currentYear);

// Every log is read through this, so a change to how logs are read (a
// Ctrl-Z rule of their own, the tails of long lines) reaches each pass and
// the copy of standard input. A log on the disk is read ahead
// (Reading::kAhead); standard input is not. Its lines are of up to
// LineReader::kMaxHeadAndTail bytes, of which a classic log counts the
// ClassicPart only.
std::unique_ptr<LineReader> MakeLogReader(File& file, Reading reading);

}  // namespace lumatrak
