#include "run/usage.h"

#include <algorithm>
#include <string_view>

#include "platform/exit_codes.h"

namespace lumatrak {

const char kVersion[] = LUMATRAK_VERSION;

namespace {

// Kept in step with the manual page; a test checks that both name every option.
const char kUsageText[] =
    "Usage: lumatrak [options] [start-date [end-date]]\n"
    "\n"
    "Harvests the mailer log into the statistics files of the current directory,\n"
    "then reports on the days from start-date to end-date when both are given.\n"
    "\n"
    "Options (the value follows the letter directly; letters in either case):\n"
    "  -Lfile   mailer log to harvest (default MQ.LOG; -L alone: standard input)\n"
    "  -Rfile   write the report to file (default NONE; -R alone: standard output)\n"
    "  -Pfile   write the report to a second file too (default NONE)\n"
    "  -S -S+   show the report on the terminal (default); -S- do not\n"
    "  -T -T+   show send and receive times separately; -T- one total time (default)\n"
    "  -Ifile   leave out the systems of this address list (default NONE)\n"
    "  -Xfile   report only the systems of this address list (default NONE)\n"
    "  -Ffile   append file requests to this file (default FREQ.LST; NONE: off)\n"
    "  --log=NAME      harvest this log instead of -L's; may be given again, and a\n"
    "                  pattern (* ? [...] in the last part) names every log it\n"
    "                  matches: --log='/var/log/binkd/binkd*'\n"
    "  --log-format=F  read the logs as F: classic (mm/dd/yy lines) or binkd;\n"
    "                  auto (default): each log as its first dated line shows\n"
    "  --csv=FILE   also write the stored days of the range as CSV, one row per\n"
    "               day and system (--csv=- : standard output; NONE: off)\n"
    "  --html=FILE  also write the report as a web page with traffic charts\n"
    "               (--html=- : standard output; NONE: off)\n"
    "  --help     show this text\n"
    "  --version  show the version\n"
    "\n"
    "Dates are month/day/year with a two-digit year: 3/14/94. Without a year,\n"
    "as in 12/25, the current year is taken. A range may cross the century\n"
    "(12/20/98 1/10/02 covers the weeks around 2000). Reversed dates are\n"
    "exchanged (5/10/97 5/1/97 is May 1 to 10), but not across the century:\n"
    "1/10/02 12/20/98 covers the years 02 to 98. A report file is written only\n"
    "when the range holds stored days.\n"
    "\n"
    "Several logs are read as one stream, oldest first by their first dated line,\n"
    "whatever their names; a log whose name ends in .gz is read through gzip.\n"
    "binkd's lines carry no year: each log's last day is taken as the latest not\n"
    "after the log's last change (standard input: today), and the year counts\n"
    "back once at each new year in the log.\n"
    "\n"
    "Files: Lumatrak.CFG (settings, read first), LMTRKyy.IDX and LMTRKyy.DAT\n"
    "(the statistics of year yy). Names are matched ignoring case; a new file\n"
    "gets its name as typed.\n";

// Appends `text` in lines of at most 80 characters that start at column
// `indent`: the first where the line holds that much already, the others
// after as many blanks.
void AppendWrapped(std::string& out, std::string_view text, size_t indent) {
  const size_t room = 80 - indent;
  while (!text.empty()) {
    size_t cut = text.size();
    if (cut > room) {
      cut = text.rfind(' ', room);
      if (cut == std::string_view::npos || cut == 0) cut = text.find(' ');
      if (cut == std::string_view::npos) cut = text.size();
    }
    out.append(text.substr(0, cut));
    out += '\n';
    text.remove_prefix(std::min(text.size(), cut + 1));
    if (!text.empty()) out.append(indent, ' ');
  }
}

}  // namespace

std::string UsageText() {
  constexpr size_t kMeaningColumn = 11;
  std::string text = kUsageText;
  text += "\nExit status:\n";
  for (const ExitCodeMeaning& code : kExitCodes) {
    std::string number = std::to_string(code.first);
    if (code.last != code.first) number.append("-").append(std::to_string(code.last));
    text += "  " + number;
    text.append(kMeaningColumn - 2 - number.size(), ' ');
    AppendWrapped(text, code.meaning, kMeaningColumn);
  }
  return text;
}

}  // namespace lumatrak
