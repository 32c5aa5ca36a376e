/*
 * Builds the `--help` text from a fixed body and two tables. UsageText puts the entries made from
 * kLongOptions into the body's marked slot and appends the exit codes from kExitCodes, so a change
 * in either table shows up without editing the text. Both lists are set in two columns: the caller
 * writes and pads the left one, then AppendWrapped fills the right one and ends the line. The
 * result is built anew on each call.
 */
#include "run/usage.h"

#include <algorithm>
#include <string_view>

#include "platform/exit_codes.h"
#include "settings/long_options.h"

namespace lumatrak {

// The macro must expand to a string literal. The `extern` declaration in the header gives this
// constant external linkage; without it, a namespace-level const would be visible in this file
// only.
const char kVersion[] = LUMATRAK_VERSION;

namespace {

// Kept in step with the manual page; a test checks that both name every option.
const char kUsageText[] =
    "Usage: lumatrak [options] [start-date [end-date] | --range=NAME]\n"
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
    "%LONG_OPTIONS%"
    "\n"
    "Dates are month/day/year with a two-digit year, 3/14/94, or year-month-day\n"
    "with all four digits of the year, 1994-03-14. Without a year, as in 12/25,\n"
    "the current year is taken. A range may cross the century (12/20/98 1/10/02\n"
    "covers December 1998 to January 2002). Reversed dates are exchanged\n"
    "(5/10/97 5/1/97 is May 1 to 10), but not across the century: 1/10/02\n"
    "12/20/98 covers the years 02 to 98. Two four-digit-year dates always make\n"
    "the range between them in the calendar (1995-01-01 2011-12-31), up to a\n"
    "hundred years; 12/25/1999 reads as year 19, so write 1999-12-25. A report\n"
    "file is written only when the range holds stored days.\n"
    "\n"
    "--range names a range from today, so a cron line needs no date arithmetic:\n"
    "  lumatrak -S- --range=last-month -Rreport-%Y-%m.txt\n"
    "\n"
    "A long option the program does not take, or one given without its =VALUE,\n"
    "stops the run before it harvests or writes anything (exit status 156).\n"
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
  // `indent` must stay below 80, as the subtraction is unsigned. The two callers' columns, 18 and
  // 11, leave 62 and 69 characters. Empty text adds nothing at all, not even the newline.
  const size_t room = 80 - indent;
  while (!text.empty()) {
    size_t cut = text.size();
    if (cut > room) {
      // The search includes position `room` itself: a blank there is not printed, so the line may
      // hold exactly `room` characters before it.
      cut = text.rfind(' ', room);
      // A word longer than the room is not split; the line runs over, up to the next blank or the
      // end of the text.
      if (cut == std::string_view::npos || cut == 0) cut = text.find(' ');
      if (cut == std::string_view::npos) cut = text.size();
    }
    out.append(text.substr(0, cut));
    out += '\n';
    // The extra one drops the blank the line was broken at. On the last piece `cut` is the whole
    // size, and the minimum keeps the removal within the text.
    text.remove_prefix(std::min(text.size(), cut + 1));
    if (!text.empty()) out.append(indent, ' ');
  }
}

// The long options' entries, each text starting in one column.
std::string LongOptionsText() {
  constexpr size_t kTextColumn = 18;
  std::string text;
  for (const LongOption& option : kLongOptions) {
    const std::string_view synopsis = option.synopsis;
    text += "  ";
    text += synopsis;
    // At least one blank must separate the columns. A synopsis of 15 characters ends in column 17
    // and gets one blank; one of 16 would touch the text, so its help starts on the next line.
    if (synopsis.size() + 2 < kTextColumn) {
      text.append(kTextColumn - 2 - synopsis.size(), ' ');
    } else {
      text += '\n';
      text.append(kTextColumn, ' ');
    }
    AppendWrapped(text, option.help, kTextColumn);
  }
  return text;
}

}  // namespace

std::string UsageText() {
  constexpr size_t kMeaningColumn = 11;
  std::string text = kUsageText;
  const std::string_view slot = "%LONG_OPTIONS%";
  // The marker must stay in kUsageText: if it were not found, `replace` would throw
  // std::out_of_range. Other percent signs in the body are plain text, as it never serves as a
  // format string.
  text.replace(text.find(slot), slot.size(), LongOptionsText());
  text += "\nExit status:\n";
  for (const ExitCodeMeaning& code : kExitCodes) {
    std::string number = std::to_string(code.first);
    // A row for several codes shows both ends, such as "3-5"; a single code stands alone.
    if (code.last != code.first) number.append("-").append(std::to_string(code.last));
    text += "  " + number;
    // The number may take at most 8 characters to leave a blank before the meaning; "156" gets 6.
    // More than 9 would make this unsigned count wrap.
    text.append(kMeaningColumn - 2 - number.size(), ' ');
    AppendWrapped(text, code.meaning, kMeaningColumn);
  }
  return text;
}

}  // namespace lumatrak
