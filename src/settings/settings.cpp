/*
 * Fills one Settings object from two sources, the configuration file by position and the command
 * line by letter or long name. The command line is read in a single pass that stores options at
 * once but only collects dates; what depends on several arguments together is settled after the
 * loop, so their order does not matter there. Dates and --range exclude each other, and either way
 * the result ends up in startDate and endDate. Input that must stop the run leaves as a
 * UsageError, possibly with some settings already changed, so the object should not be used after
 * one.
 */
#include "settings/settings.h"

#include <optional>
#include <span>
#include <tuple>
#include <utility>

#include "platform/line_reader.h"
#include "platform/name_resolution.h"
#include "settings/date_range.h"
#include "settings/long_options.h"
#include "settings/usage_error.h"
#include "text/calendar_day.h"
#include "text/date_in_name.h"
#include "text/text.h"

namespace lumatrak {
namespace {

// A shorter text comes back whole, since substr stops at the end.
std::string CutToText(std::string_view text) { return std::string(text.substr(0, kMaxText)); }

// S and T take only "" or "+" (on) and "-" (off); other values change nothing.
void ApplySwitch(std::string& field, const std::string& value) {
  if (value.empty() || value == "+") field = "YES";
  if (value == "-") field = "NO";
}

// A date argument as read: its two-digit date and, for yyyy-mm-dd, the
// day of the calendar it names.
struct DateArgument {
  // As typed, before a year is added, because the error about --range and dates quotes it.
  std::string text;
  DateTriple date;
  // Empty for month/day/year; SettleDates uses its presence to tell which dates it can order.
  std::optional<CalendarDate> full;
};

// nullopt for an argument that is no date and is ignored.
std::optional<DateArgument> ReadDateArgument(std::string argument, Clock& clock) {
  // Once the text has the yyyy-mm-dd shape, a wrong day such as 2023-02-30 is an error; it is not
  // tried as the other form or ignored.
  if (LooksLikeIsoDate(argument)) {
    const std::optional<CalendarDate> full = ParseIsoDate(argument);
    if (!full) throw UsageError(argument + " is not a day of the calendar (yyyy-mm-dd)");
    return DateArgument{argument, TwoDigitDate(*full), full};
  }
  const std::string typed = argument;
  const DateTriple today = Today(clock);
  // Five characters is the longest month/day, "12/31"; such a text gets today's year, so "3/14" is
  // parsed as "3/14/" followed by that year.
  if (argument.size() <= 5) {
    argument.push_back('/');
    argument.append(IntToText(today.year));
  }
  const DateTriple date = ParseDate(argument);
  if (!date.valid()) return std::nullopt;
  return DateArgument{typed, date, std::nullopt};
}

// With --range, the output names may hold the range's start: %Y, %m, %d.
void ExpandOutputNames(Settings& settings, const CalendarDate& start) {
  // Pointers into the settings, so that the loop can replace each name in place; the option text
  // beside it only serves the messages.
  const std::pair<std::string*, const char*> names[] = {
      {&settings.reportFile, "-R"},          {&settings.secondReportFile, "-P"},
      {&settings.extra.csvFile, "--csv="},   {&settings.extra.htmlFile, "--html="},
      {&settings.extra.jsonFile, "--json="}, {&settings.extra.summaryFile, "--summary="},
  };
  for (const auto& [name, option] : names) {
    // "NONE" means no output here, not a file name, and has to stay exactly that.
    if (*name == "NONE") continue;
    const std::optional<std::string> expanded = ExpandDateInName(*name, start);
    if (!expanded) {
      throw UsageError(option + *name + ": a % in the name must be followed by Y, m, d or %");
    }
    // The eight settings are texts; a name grown beyond one would be cut.
    const bool is_text = name == &settings.reportFile || name == &settings.secondReportFile;
    if (is_text && expanded->size() > kMaxText) {
      throw UsageError(option + *name + ": the name grows longer than " + std::to_string(kMaxText) +
                       " characters");
    }
    *name = *expanded;
  }
}

// Puts the dates read into the settings: the first is the start, the last
// the end. Two yyyy-mm-dd dates are ordered in the calendar first.
void SettleDates(const std::optional<DateArgument>& start, const std::optional<DateArgument>& end,
                 Settings& settings) {
  // Only here are four-digit years known on both sides. From 2001-02-01 and 1999-12-31 the swap
  // makes 1999 the start; compared by two-digit years, 99 would wrongly come after 01.
  if (start && end && start->full && end->full) {
    CalendarRange range{*start->full, *end->full};
    if (IsBefore(range.end, range.start)) std::swap(range.start, range.end);
    std::tie(settings.startDate, settings.endDate) = StoreRange(range);
    return;
  }
  // With one date, or with a month/day/year among them, the dates go in as typed and unswapped; a
  // missing one leaves the setting as it was.
  if (start) settings.startDate = start->date;
  if (end) settings.endDate = end->date;
}

// Joins the words for a message: three values give "auto, classic or binkd", a single one stands
// alone.
std::string ValueList(std::span<const char* const> values) {
  std::string list;
  for (size_t i = 0; i < values.size(); ++i) {
    if (i > 0) list += i + 1 == values.size() ? " or " : ", ";
    list += values[i];
  }
  return list;
}

// Throws unless the argument's "=VALUE" is as the option wants it.
void CheckLongOptionValue(const LongOption& option, std::string_view argument, bool has_value,
                          std::string_view value) {
  const std::string name = std::string("--") + option.name;
  if (option.kind == LongOptionKind::kFlag) {
    if (has_value) throw UsageError(name + " takes no value");
    return;
  }
  if (!has_value) throw UsageError(name + " needs its value after \"=\": " + option.synopsis);
  // No list means free text, and the empty text is allowed too. An option with a list refuses it,
  // so "--range=" never gets through as an empty range.
  if (option.values.empty()) return;
  for (const char* allowed : option.values) {
    if (EqualsIgnoringCase(value, allowed)) return;
  }
  throw UsageError(std::string(argument) + ": the value must be " + ValueList(option.values));
}

// Positions 4 and 5 are screen and separateTimes, as Field() numbers them; the two must change
// together.
bool IsSwitch(int index) { return index == 4 || index == 5; }

}  // namespace

std::string FileSettingValue(std::string_view typed) {
  return EqualsIgnoringCase(typed, "NONE") ? "NONE" : std::string(typed);
}

std::string& Settings::Field(int index) {
  switch (index) {
    case 1:
      return logFile;
    case 2:
      return reportFile;
    case 3:
      return secondReportFile;
    case 4:
      return screen;
    case 5:
      return separateTimes;
    case 6:
      return ignoreListFile;
    case 7:
      return exclusiveListFile;
    // Takes 8 and also each index outside 1 to 8, so the caller has to check the range first, as
    // ReadConfigurationFile does.
    default:
      return fileRequestLog;
  }
}

std::string* Settings::FieldForLetter(char letter) {
  switch (letter) {
    case 'L':
    case 'l':
      return &logFile;
    case 'R':
    case 'r':
      return &reportFile;
    case 'P':
    case 'p':
      return &secondReportFile;
    case 'S':
    case 's':
      return &screen;
    case 'T':
    case 't':
      return &separateTimes;
    case 'I':
    case 'i':
      return &ignoreListFile;
    case 'X':
    case 'x':
      return &exclusiveListFile;
    case 'F':
    case 'f':
      return &fileRequestLog;
    default:
      return nullptr;
  }
}

void ReadConfigurationFile(FileSystem& fs, Settings& settings) {
  std::unique_ptr<File> file = OpenIfPresent(fs, kConfigurationFile);
  if (!file) return;
  LineReader reader(*file, 64 * 1024);
  int position = 1;
  std::string_view line;
  while (reader.ReadLine(&line)) {
    const size_t start = line.find_first_not_of(' ');
    // Skipped before position moves on, so a blank line cannot stand for an empty setting; the
    // values after it keep their places.
    if (start == std::string_view::npos) continue;  // empty or blank: not a value line
    line.remove_prefix(start);
    // Tested after the leading blanks are gone, so an indented "%" line is a comment as well.
    if (line[0] == '%') continue;
    // Value lines past the eighth are read but dropped; without this test they would overwrite
    // fileRequestLog through Field's default.
    if (position <= kSettingCount) {
      settings.Field(position) = IsSwitch(position) ? UpperCase(line) : FileSettingValue(line);
    }
    ++position;
  }
  file->Close();
}

void ParseCommandLine(const std::vector<std::string>& args, Clock& clock, Settings& settings) {
  std::optional<DateArgument> start;
  std::optional<DateArgument> end;
  for (const std::string& whole : args) {
    const std::string argument = CutToText(whole);
    if (argument.empty() || argument[0] != '-') {
      std::optional<DateArgument> date = ReadDateArgument(argument, clock);
      // The first date read fills start, each later one overwrites end: of three dates the middle
      // one is lost. An ignored argument takes no place.
      if (date) (start ? end : start) = std::move(date);
      continue;
    }
    if (argument.size() < 2) continue;  // "-" alone names no option
    if (argument[1] == '-') {
      // Long options are read from the whole argument, not cut to a text.
      if (!ApplyLongOption(whole, settings)) {
        throw UsageError("unknown option " + whole.substr(0, whole.find('=')));
      }
      continue;
    }
    std::string* field = settings.FieldForLetter(argument[1]);
    if (field == nullptr) continue;
    const std::string_view value = std::string_view(argument).substr(2);
    // Compares addresses, not contents: the two switches accept only "+", "-" or nothing, while
    // the other letters take the rest of the argument as a file name, empty for "-R" alone.
    if (field == &settings.screen || field == &settings.separateTimes) {
      ApplySwitch(*field, std::string(value));
    } else {
      *field = FileSettingValue(value);
    }
  }
  // Both stream their rows during the walk: on one stream they would mix.
  if (settings.extra.csvFile.empty() && settings.extra.jsonFile.empty()) {
    throw UsageError("--csv=- and --json=- cannot both write to standard output");
  }
  if (settings.extra.range.empty()) {
    SettleDates(start, end, settings);
    return;
  }
  // Testing start is enough, as end is filled only once start is.
  if (start) {
    throw UsageError("--range=" + settings.extra.range +
                     " takes the place of dates: " + start->text + " cannot go with it");
  }
  const CalendarRange range = NamedRange(settings.extra.range, clock.Today());
  std::tie(settings.startDate, settings.endDate) = StoreRange(range);
  // Has to wait until the range is known; the names may have been typed before or after --range.
  ExpandOutputNames(settings, range.start);
}

bool ApplyLongOption(std::string_view argument, Settings& settings) {
  // Needs an argument of at least two characters, which the caller has made sure of by finding
  // "--".
  argument.remove_prefix(2);
  // Splits at the first "=", so later ones belong to the value: "--title=a=b" gives the title
  // "a=b".
  const size_t equals = argument.find('=');
  const std::string_view name = argument.substr(0, equals);
  const LongOption* option = FindLongOption(name);
  if (option == nullptr) return false;
  const bool has_value = equals != std::string_view::npos;
  const std::string_view value = has_value ? argument.substr(equals + 1) : std::string_view();
  CheckLongOptionValue(*option, std::string("--").append(argument), has_value, value);
  if (name == "log") {
    // "--log=" is accepted but adds no name, so logs stays empty and logFile remains in use.
    if (!value.empty()) settings.extra.logs.emplace_back(value);
    return true;
  }
  if (name == "log-format") {
    if (EqualsIgnoringCase(value, "auto")) settings.extra.logFormat = LogFormatChoice::kRecognise;
    if (EqualsIgnoringCase(value, "classic")) settings.extra.logFormat = LogFormatChoice::kClassic;
    if (EqualsIgnoringCase(value, "binkd")) settings.extra.logFormat = LogFormatChoice::kBinkd;
    return true;
  }
  if (name == "range") {
    settings.extra.range = std::string(value);
    return true;
  }
  if (name == "check" || name == "list") {
    (name == "check" ? settings.extra.check : settings.extra.list) = true;
    return true;
  }
  if (name == "sessions") {
    settings.extra.sessions = true;
    return true;
  }
  if (name == "title") {
    settings.extra.title = std::string(value);
    return true;
  }
  // The report's other outputs.
  std::string* const file = name == "csv"          ? &settings.extra.csvFile
                            : name == "html"       ? &settings.extra.htmlFile
                            : name == "json"       ? &settings.extra.jsonFile
                            : name == "summary"    ? &settings.extra.summaryFile
                            : name == "prometheus" ? &settings.extra.prometheusFile
                                                   : nullptr;
  // "-" is stored as the empty name that means standard output. A name with no branch above also
  // arrives here with file null and is reported as applied, so a new option in the table needs its
  // own branch.
  if (file != nullptr) *file = value == "-" ? std::string() : FileSettingValue(value);
  // --help and --version are answered before the settings are read.
  return true;
}

}  // namespace lumatrak
