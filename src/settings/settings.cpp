#include "settings/settings.h"

#include "platform/line_reader.h"
#include "platform/name_resolution.h"
#include "text/text.h"

namespace lumatrak {
namespace {

std::string CutToText(std::string_view text) { return std::string(text.substr(0, kMaxText)); }

// S and T take only "" or "+" (on) and "-" (off); other values change nothing.
void ApplySwitch(std::string& field, const std::string& value) {
  if (value.empty() || value == "+") field = "YES";
  if (value == "-") field = "NO";
}

void ApplyDate(std::string argument, Clock& clock, Settings& settings) {
  const DateTriple today = Today(clock);
  if (argument.size() <= 5) {
    argument.push_back('/');
    argument.append(IntToText(today.year));
  }
  const DateTriple date = ParseDate(argument);
  if (!date.valid()) return;
  (settings.startDate.valid() ? settings.endDate : settings.startDate) = date;
}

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
    if (start == std::string_view::npos) continue;  // empty or blank: not a value line
    line.remove_prefix(start);
    if (line[0] == '%') continue;
    if (position <= kSettingCount) {
      settings.Field(position) = IsSwitch(position) ? UpperCase(line) : FileSettingValue(line);
    }
    ++position;
  }
  file->Close();
}

void ParseCommandLine(const std::vector<std::string>& args, Clock& clock, Settings& settings) {
  for (const std::string& whole : args) {
    const std::string argument = CutToText(whole);
    if (argument.empty() || argument[0] != '-') {
      ApplyDate(argument, clock, settings);
      continue;
    }
    if (argument.size() < 2) continue;  // "-" alone names no option
    if (argument[1] == '-') {
      // Long options are read from the whole argument, not cut to a text.
      ApplyLongOption(whole, settings);
      continue;
    }
    std::string* field = settings.FieldForLetter(argument[1]);
    if (field == nullptr) continue;
    const std::string_view value = std::string_view(argument).substr(2);
    if (field == &settings.screen || field == &settings.separateTimes) {
      ApplySwitch(*field, std::string(value));
    } else {
      *field = FileSettingValue(value);
    }
  }
}

bool ApplyLongOption(std::string_view argument, Settings& settings) {
  argument.remove_prefix(2);
  const size_t equals = argument.find('=');
  const std::string_view name = argument.substr(0, equals);
  const std::string_view value =
      equals == std::string_view::npos ? std::string_view() : argument.substr(equals + 1);
  if (name == "log") {
    if (!value.empty()) settings.extra.logs.emplace_back(value);
    return true;
  }
  if (name == "log-format") {
    // Other values change nothing, as for the switches.
    if (EqualsIgnoringCase(value, "auto")) settings.extra.logFormat = LogFormatChoice::kRecognise;
    if (EqualsIgnoringCase(value, "classic")) settings.extra.logFormat = LogFormatChoice::kClassic;
    if (EqualsIgnoringCase(value, "binkd")) settings.extra.logFormat = LogFormatChoice::kBinkd;
    return true;
  }
  if (name == "check" || name == "list") {
    (name == "check" ? settings.extra.check : settings.extra.list) = true;
    return true;
  }
  // The report's other outputs.
  std::string* const file = name == "csv"    ? &settings.extra.csvFile
                            : name == "html" ? &settings.extra.htmlFile
                                             : nullptr;
  if (file != nullptr) {
    *file = value == "-" ? std::string() : FileSettingValue(value);
    return true;
  }
  return false;
}

}  // namespace lumatrak
