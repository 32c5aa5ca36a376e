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

// The format a line is dated in, among those `choice` allows; nullopt for a
// line dated in none. A log's format is that of its first dated line: no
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
// Ctrl-Z rule of their own) reaches each pass and the copy of standard input.
// A log on the disk is read ahead (Reading::kAhead); standard input is not.
std::unique_ptr<LineReader> MakeLogReader(File& file, Reading reading);

}  // namespace lumatrak
