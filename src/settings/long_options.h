/*
 * Holds the table that says which long options exist, whether each takes a value and which values
 * it accepts, next to the text that explains it to the user. ApplyLongOption in settings.cpp looks
 * a name up through FindLongOption and checks the value against the entry before it stores
 * anything. Storing is done there by name, so an entry here makes an option accepted and described
 * but gives it no effect by itself.
 */
#pragma once

#include <span>
#include <string_view>

namespace lumatrak {

enum class LongOptionKind {
  // The "=" decides, not the text after it: "--check=" carries an empty value and is refused as
  // well.
  kFlag,   // --name alone; a value is refused
  // An empty value still counts as given: "--title=" passes, while "--title" does not.
  kValue,  // --name=VALUE; --name alone is refused
};

// One long option: what the command line takes and what --help says of it.
struct LongOption {
  // Written without the leading dashes, as it is compared with the text between "--" and the first
  // "=".
  const char* name;
  LongOptionKind kind;
  // The values taken, in any case; empty: any text (a file name).
  std::span<const char* const> values;
  // Also quoted when the value is missing: --csv needs its value after "=": --csv=FILE.
  const char* synopsis;  // as --help shows it: "--csv=FILE"
  const char* help;
};

// ApplyLongOption compares these words again to pick the LogFormatChoice; a word added only here
// would be accepted and leave the format as it was.
inline constexpr const char* kLogFormatValues[] = {"auto", "classic", "binkd"};
// The word goes on to NamedRange as typed, in whatever case, so NamedRange has to know each name
// listed here.
inline constexpr const char* kRangeValues[] = {"yesterday",  "last-week", "last-month",
                                               "this-month", "last-year", "this-year"};

// Every long option, in the order --help lists them.
inline constexpr LongOption kLongOptions[] = {
    {"log",
     LongOptionKind::kValue,
     {},
     "--log=NAME",
     "harvest this log instead of -L's; may be given again, and a pattern (* ? [...] in the "
     "last part) names every log it matches: --log='/var/log/binkd/binkd*'"},
    {"log-format", LongOptionKind::kValue, kLogFormatValues, "--log-format=F",
     "read the logs as F: classic (mm/dd/yy lines) or binkd; auto (default): each log as its "
     "first dated line shows"},
    {"csv",
     LongOptionKind::kValue,
     {},
     "--csv=FILE",
     "also write the stored days of the range as CSV, one row per day and system (--csv=- : "
     "standard output; NONE: off)"},
    {"json",
     LongOptionKind::kValue,
     {},
     "--json=FILE",
     "also write the range as one JSON document: the totals, each system and each day and "
     "system, every figure exact (--json=- : standard output; NONE: off)"},
    {"summary",
     LongOptionKind::kValue,
     {},
     "--summary=FILE",
     "also write the range in lines that fit a terminal: bytes sent, received and in total "
     "and sessions per year, month, day (up to 62 days) and of the ten busiest days "
     "(--summary=- : standard output; NONE: off)"},
    {"html",
     LongOptionKind::kValue,
     {},
     "--html=FILE",
     "also write the report as a web page with traffic charts, the links table and the failed "
     "sessions by reason (--html=- : standard output; NONE: off)"},
    {"prometheus",
     LongOptionKind::kValue,
     {},
     "--prometheus=FILE",
     "also write the whole store's figures per link (bytes, seconds, sessions, calls, files, "
     "last seen) as a Prometheus textfile, after the harvest and whatever the range "
     "(--prometheus=- : standard output; NONE: off)"},
    {"title",
     LongOptionKind::kValue,
     {},
     "--title=TEXT",
     "name the web page: TEXT (the node's name and address, say) heads it before the range"},
    {"sessions",
     LongOptionKind::kFlag,
     {},
     "--sessions",
     "after the text report, to the same outputs, a table per system of sessions in and out "
     "(OK, failed), unanswered calls, files sent and received, time online and failures by "
     "reason; blank where the log did not tell"},
    {"range", LongOptionKind::kValue, kRangeValues, "--range=NAME",
     "report on a range counted from today, in place of two dates: yesterday, last-week "
     "(Monday to Sunday), last-month, this-month (the 1st to today), last-year or this-year "
     "(January 1 to today); the names of -R, -P, --csv, --json, --html and --summary may "
     "then hold %Y, %m and %d of the range's start (%% for %)"},
    {"check",
     LongOptionKind::kFlag,
     {},
     "--check",
     "read every year of the store and say its days, systems, totals and any damage; changes "
     "nothing; exit 157 when damaged"},
    {"list",
     LongOptionKind::kFlag,
     {},
     "--list",
     "the stored days per year: first, last, count and gaps"},
    {"help", LongOptionKind::kFlag, {}, "--help", "show this text"},
    {"version", LongOptionKind::kFlag, {}, "--version", "show the version"},
};

// The option of that exact name; nullptr for none.
const LongOption* FindLongOption(std::string_view name);

}  // namespace lumatrak
