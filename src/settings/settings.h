#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/file_system.h"
#include "text/date.h"

namespace lumatrak {

inline constexpr int kSettingCount = 8;
inline constexpr char kConfigurationFile[] = "Lumatrak.CFG";

// How the harvest reads its logs: each as its first dated line shows, or
// every log in the one format named.
enum class LogFormatChoice { kRecognise, kClassic, kBinkd };

// The settings beyond the eight, each set by a long option; file names as
// typed, "NONE" for none and "" for standard output, as for the eight.
struct LongSettings {
  // --log=NAME, repeatable: file names or shell-style patterns (* ? [...] in
  // the last part of the name), taken as typed. When there is one, they name
  // the logs to harvest and logFile is not read.
  std::vector<std::string> logs;
  // --log-format=auto|classic|binkd
  LogFormatChoice logFormat = LogFormatChoice::kRecognise;
  std::string csvFile = "NONE";      // --csv=FILE: the stored days as CSV
  std::string htmlFile = "NONE";     // --html=FILE: the report as a web page
  std::string jsonFile = "NONE";     // --json=FILE: the range as a JSON document
  std::string summaryFile = "NONE";  // --summary=FILE: the range in a few lines
  // --prometheus=FILE: the whole store's figures per link for monitoring,
  // written in every run that harvests, whatever the range.
  std::string prometheusFile = "NONE";
  // --title=TEXT: the page's name (the node's, say), as typed; "" for none.
  std::string title;
  // --sessions: the table of sessions, calls and files after the text report.
  bool sessions = false;
  // --check and --list look at the store instead of harvesting and reporting.
  bool check = false;
  bool list = false;
  // --range=NAME as typed, "" for none: the report's dates counted from today.
  std::string range;
};

// Every choice a run depends on. File names are kept as typed (an existing
// file is found ignoring case, a new one gets the typed name); a file setting
// that reads NONE in any case is stored "NONE", and the two switches are
// stored upper-cased, so each is tested against "NONE" or "NO" exactly. An
// empty file name is a standard stream.
struct Settings {
  std::string logFile = "MQ.LOG";
  std::string reportFile = "NONE";
  std::string secondReportFile = "NONE";
  std::string screen = "YES";
  std::string separateTimes = "NO";
  std::string ignoreListFile = "NONE";
  std::string exclusiveListFile = "NONE";
  std::string fileRequestLog = "FREQ.LST";
  DateTriple startDate;
  DateTriple endDate;

  // Named by long options only (--name=value); the configuration file keeps
  // its eight values. A run that uses none of them is the classic run.
  LongSettings extra;

  // The setting at position 1 to 8, in the order of the configuration file.
  std::string& Field(int index);
  // The setting of an option letter (either case); nullptr for other letters.
  std::string* FieldForLetter(char letter);
};

// Applies the configuration file: up to eight value lines, in the order of
// the fields; "%" lines are comments and empty or blank lines are skipped.
// A missing file changes nothing; one that is there but cannot be opened or
// read throws FatalIoError.
void ReadConfigurationFile(FileSystem& fs, Settings& settings);

// Applies the arguments (without the program name): options -L -R -P -S -T
// -I -X -F, long options (kLongOptions) and dates, month/day/year or
// yyyy-mm-dd. Other letters and arguments that are no date are ignored, as
// they always were; a long option the program does not take, a yyyy-mm-dd
// that is no day of the calendar, a range of a hundred years or more,
// --range with a date, and, with --range, an output name whose "%" is not
// followed by Y, m, d or %, and --csv and --json both on standard output
// throw UsageError.
void ParseCommandLine(const std::vector<std::string>& args, Clock& clock, Settings& settings);

// Applies one "--name=value" or "--name" argument; returns false, changing
// nothing, for a name it does not know. A known option without the "=VALUE"
// it needs, with a value when it takes none, or with a value not among its
// own throws UsageError. --csv, --json, --html and --summary take a file
// name; "-" and "" mean standard output.
bool ApplyLongOption(std::string_view argument, Settings& settings);

// A file setting's value as stored: the typed text, or "NONE" when it reads
// NONE in any case (the whole text: "none " with a blank is a file name).
std::string FileSettingValue(std::string_view typed);

}  // namespace lumatrak
