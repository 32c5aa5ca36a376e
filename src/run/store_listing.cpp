/*
 * Prints which days each year of the store holds and which calendar days are missing between them.
 * ListStore sorts the years and reads each year's index, or writes a line pointing to `--check`
 * when the index is ambiguous or has the wrong size. The stored days then go to YearListingLines,
 * which relies on Gaps to find the missing stretches and shortens a long list of them. Gaps walks
 * the calendar and the stored days side by side, so the days must come in month and day order.
 */
#include "run/store_listing.h"

#include <algorithm>

#include "report/calendar.h"
#include "store/format.h"
#include "store/store_files.h"
#include "store/stored_days.h"
#include "text/text.h"

namespace lumatrak {
namespace {

// Gaps shown by date; beyond them only their number.
constexpr size_t kGapsShown = 3;

// A run of missing days, both ends included. `days` is counted during the walk and not derived
// from the ends, since a run may cross a month's end.
struct Gap {
  DateTriple first;
  DateTriple last;
  int days = 0;
};

std::string GapText(const Gap& gap) {
  if (gap.days == 1) return IsoDateText(gap.first);
  return IsoDateText(gap.first) + ".." + IsoDateText(gap.last);
}

// The calendar days between the first and the last stored day that are not
// stored. Days no calendar has (2/30) are never missing, but count as
// stored when their entry says so.
std::vector<Gap> Gaps(const std::vector<DateTriple>& stored) {
  std::vector<Gap> gaps;
  if (stored.empty()) return gaps;
  // The year is taken from the first day alone, so all the days must belong to one year.
  const int year = stored.front().year;
  size_t next = 0;  // the next stored day not yet passed
  bool open = false;
  for (int month = stored.front().month; month <= stored.back().month; ++month) {
    const int from = month == stored.front().month ? stored.front().day : 1;
    // The walk covers every day position of a month, even those the calendar lacks. If it stopped
    // at the month's real end, a stored 2/30 would never be passed, `next` would stay on it and
    // all later stored days would look missing.
    const int to = month == stored.back().month ? stored.back().day : kDaysPerMonth;
    for (int day = from; day <= to; ++day) {
      const bool isStored =
          next < stored.size() && stored[next].month == month && stored[next].day == day;
      if (isStored) {
        ++next;
        open = false;
        continue;
      }
      // Skipped without closing the gap, so a gap runs on over a month's end: with 2/27 and 3/2 of
      // 1995 stored, 2/28 and 3/1 make one gap of two days.
      if (day > DaysInMonth(year, month)) continue;
      const DateTriple date{static_cast<uint16_t>(month), static_cast<uint16_t>(day),
                            static_cast<uint16_t>(year)};
      // The first missing day after a stored one starts a gap and later ones extend it. Stored
      // days 3/1, 3/4 and 3/6 give 3/2 to 3/3 with two days and 3/5 with one.
      if (!open) gaps.push_back({date, date, 0});
      open = true;
      gaps.back().last = date;
      ++gaps.back().days;
    }
  }
  return gaps;
}

std::string YearLabel(int year) { return IntToText(IsoYear(year)) + ": "; }

}  // namespace

std::vector<std::string> YearListingLines(int year, const std::vector<DateTriple>& stored) {
  if (stored.empty()) return {YearLabel(year) + "no day stored"};
  const std::vector<Gap> gaps = Gaps(stored);
  int missing = 0;
  for (const Gap& gap : gaps) missing += gap.days;
  std::string line = YearLabel(year) + IntToText(static_cast<int64_t>(stored.size())) +
                     (stored.size() == 1 ? " day" : " days") + " stored, " +
                     IsoDateText(stored.front());
  if (stored.size() > 1) line += " to " + IsoDateText(stored.back());
  if (gaps.empty()) {
    // A single stored day has nothing between first and last, so the line makes no claim about
    // missing days.
    if (stored.size() > 1) line += ", none missing";
    return {line};
  }
  // The total covers all gaps, including those the detail line leaves out.
  line += ", " + IntToText(missing) + (missing == 1 ? " day" : " days") + " missing";
  std::string detail = "  missing: ";
  if (gaps.size() > kGapsShown) {
    detail += IntToText(static_cast<int64_t>(gaps.size())) + " gaps, the first " +
              IntToText(static_cast<int64_t>(kGapsShown)) + ": ";
  }
  for (size_t i = 0; i < std::min(gaps.size(), kGapsShown); ++i) {
    if (i > 0) detail += ", ";
    detail += GapText(gaps[i]);
  }
  return {line, detail};
}

void ListStore(FileSystem& fs, std::ostream& out) {
  std::vector<YearFiles> years = ListYearFiles(fs);
  std::stable_sort(years.begin(), years.end(), [](const YearFiles& a, const YearFiles& b) {
    return IsoYear(a.year) < IsoYear(b.year);
  });
  if (years.empty()) out << "No statistics files here: no day stored.\n";
  for (const YearFiles& files : years) {
    std::vector<std::string> lines;
    // With two spellings there is no telling which index is the year's, so neither is read.
    if (files.indexNames.size() > 1) {
      lines = {YearLabel(files.year) + files.indexNames[0] + " and " + files.indexNames[1] +
               " are one index in two spellings: see --check"};
    } else if (files.indexNames.empty()) {
      lines = YearListingLines(files.year, {});
    } else {
      const IndexReading reading = ReadIndexForLook(fs, files.indexNames.front());
      // Only an index that is present with the wrong size is turned away; one that is not present
      // goes on to the listing below.
      if (reading.present && !reading.whole()) {
        lines = {YearLabel(files.year) + files.indexNames.front() + " is " +
                 std::to_string(reading.size) + " bytes long, not " +
                 std::to_string(kYearIndexSize) + ": see --check"};
      } else {
        lines = YearListingLines(files.year, StoredDays(reading.index, files.year));
      }
    }
    for (const std::string& line : lines) out << line << '\n';
  }
}

}  // namespace lumatrak
