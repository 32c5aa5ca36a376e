/*
 * Turns the findings of a store check into text and prints them year by year. CheckStore lists and
 * sorts the years, has CheckYear examine each one and passes the result to YearCheckLines, which
 * puts the year's summary first, harmless remains next and damage last, worded by DamageText.
 * Nothing is judged here: a year's `whole()` decides whether it counts as damaged, and that count
 * decides both the closing line and the return value.
 */
#include "run/store_check_text.h"

#include <algorithm>

#include "report/calendar.h"
#include "report/format.h"
#include "store/format.h"
#include "store/year_file_name.h"
#include "text/text.h"

namespace lumatrak {
namespace {

// Only exactly 1 takes the singular, so a count of 0 reads "0 days".
std::string Count(int64_t n, const char* one, const char* many) {
  return IntToText(n) + " " + (n == 1 ? one : many);
}

std::string Range(const IndexEntry& entry) {
  return IntToText(entry.first) + ".." + IntToText(entry.last);
}

// The report's byte text without its alignment.
std::string Bytes(const Real6& bytes) {
  std::string text = FormatBytes(bytes);
  text.erase(0, text.find_first_not_of(' '));
  return text;
}

// "; 12 days in all" after the first instance when there are more.
std::string InAll(const Damage& damage, const char* one, const char* many) {
  // A count of 1 is the instance the message already names, so nothing is added. Past this test
  // the count is at least 2 and the plural is what gets printed.
  if (damage.count < 2) return "";
  return "; " + Count(damage.count, one, many) + " in all";
}

// The name the check recorded, or, when that is empty, the name built from the year, so that a
// message can still say which file is absent.
std::string DataName(const YearCheck& check) {
  return check.dataName.empty() ? YearFileName(check.year, kReportDataExtension) : check.dataName;
}

// Words one kind of damage, reading the Damage fields that suit that kind; the texts carry no year
// label and no indent, which YearCheckLines supplies. A new DamageKind needs a case here, or its
// line comes out as "damaged: " with nothing after it.
std::string DamageText(const YearCheck& check, const Damage& damage) {
  switch (damage.kind) {
    case DamageKind::kTwoSpellings:
      return damage.names[0] + " and " + damage.names[1] + " are one file in two spellings" +
             (damage.count > 1 ? ", and so are the year's other two" : "") +
             ": the year is not checked further";
    case DamageKind::kShortIndex:
      return check.indexName + " is " + std::to_string(damage.size) + " bytes long, not " +
             std::to_string(kYearIndexSize) + ": the year is not checked further";
    case DamageKind::kEntryNotARange:
      return "the entry of " + IsoDateText(damage.day) + " is (" + IntToText(damage.entry.first) +
             ", " + IntToText(damage.entry.last) + "), not a range of records" +
             InAll(damage, "day", "days");
    case DamageKind::kPastEnd:
      // An empty `dataName` means there is no data file, and `held` is then left out of the text.
      // With a file of 7 records and an entry of 5 to 9, the message says that the day names
      // records 5..9 but the file holds 7 records.
      return IsoDateText(damage.day) + " names records " + Range(damage.entry) + " but " +
             (check.dataName.empty()
                  ? "there is no " + DataName(check)
                  : DataName(check) + " holds " + Count(damage.held, "record", "records")) +
             InAll(damage, "day", "days");
    case DamageKind::kOverlap:
      return IsoDateText(damage.day) + " and " + IsoDateText(damage.otherDay) +
             " name the same records" + InAll(damage, "pair of days", "pairs of days");
    case DamageKind::kZoneZero:
      return "record " + IntToText(damage.record) + " (of " + IsoDateText(damage.day) +
             ") has the address 0:0/0, a zeroed record" + InAll(damage, "record", "records");
    case DamageKind::kNotAReal:
      return "record " + IntToText(damage.record) + " (of " + IsoDateText(damage.day) +
             ") holds a byte count that is not a 6-byte real" + InAll(damage, "record", "records");
    case DamageKind::kOutOfOrder:
      return "the records of " + IsoDateText(damage.day) + " (" + Range(damage.entry) +
             ") are not in ascending address order" + InAll(damage, "day", "days");
    case DamageKind::kLinkHeader:
      // What to do about it: the traffic is whole, the figures are not.
      return check.linkName + " does not read: " + damage.reason +
             "; reports show its link figures as not known, and a harvest stops until it is "
             "moved away";
  }
  // Reached only when `kind` matches none of the cases above.
  return "";
}

std::string YearLabel(int year) { return IntToText(IsoYear(year)) + ": "; }

}  // namespace

// The first line starts with the year and the others are indented by two blanks, so they read as
// belonging to it.
std::vector<std::string> YearCheckLines(const YearCheck& check) {
  std::vector<std::string> lines;
  // Without the contents there are no counts to show, so the label line stands alone here; the
  // damage loop at the end still runs for such a year.
  if (!check.contentsRead) {
    lines.push_back(YearLabel(check.year) + "cannot be read");
  } else {
    lines.push_back(YearLabel(check.year) + Count(check.days, "day", "days") + " stored, " +
                    Count(check.systems, "system", "systems") + ", " +
                    Count(check.records, "record", "records") + "; sent " +
                    Bytes(check.bytesSent.Value()) + " in " + FormatDuration(check.sendSeconds) +
                    ", received " + Bytes(check.bytesReceived.Value()) + " in " +
                    FormatDuration(check.receiveSeconds));
    const std::string harmless = "  harmless: ";
    // The remarks from here on are tested independently, so one year can get several of them.
    // Counts of zero are left out.
    if (check.recordsPastLast > 0) {
      // With no stored day there is no "last one named" for the records to follow, hence the other
      // wording.
      lines.push_back(harmless + Count(check.recordsPastLast, "record", "records") +
                      (check.days == 0 ? " that no day names" : " after the last one named") +
                      " (left by an interrupted run; never read)");
    }
    if (check.unnamedRecords > 0) {
      lines.push_back(harmless + Count(check.unnamedRecords, "record", "records") +
                      " between stored days that no day names (left by an interrupted run; "
                      "never read)");
    }
    if (check.partialBytes > 0) {
      lines.push_back(harmless + Count(static_cast<int64_t>(check.partialBytes), "byte", "bytes") +
                      " after the last whole record of " + DataName(check) +
                      " (the next day stored overwrites them)");
    }
    if (check.indexExtraBytes > 0) {
      lines.push_back(harmless +
                      Count(static_cast<int64_t>(check.indexExtraBytes), "byte", "bytes") +
                      " after the 2976 of " + check.indexName + " (never read)");
    }
    if (check.linkRecordsPastData > 0) {
      lines.push_back(harmless + Count(check.linkRecordsPastData, "record", "records") + " of " +
                      check.linkName + " after the last of " + DataName(check) +
                      " (left by an interrupted run; the next day stored overwrites them)");
    }
    if (check.linkPartialBytes > 0) {
      lines.push_back(harmless +
                      Count(static_cast<int64_t>(check.linkPartialBytes), "byte", "bytes") +
                      " after the last whole record of " + check.linkName +
                      " (the next day stored overwrites them)");
    }
    // Fewer is fine: days stored before the figures were kept have none.
    if (check.linksRead && check.linkRecords < check.dataRecords) {
      // Marked neither harmless nor damaged, as it only tells how far the figures reach: with 40
      // link records for 100 data records it says 40 records of 100.
      lines.push_back("  link figures: " + check.linkName + " holds " +
                      Count(check.linkRecords, "record", "records") + " of " +
                      IntToText(check.dataRecords) + "; the rest are not known");
    }
  }
  // Outside the branch above on purpose: a year that could not be read still has to show the
  // damage recorded for it.
  for (const Damage& damage : check.damage) {
    lines.push_back("  damaged: " + DamageText(check, damage));
  }
  return lines;
}

bool CheckStore(FileSystem& fs, std::ostream& out) {
  std::vector<YearFiles> years = ListYearFiles(fs);
  // Sorted by the full year, because two-digit order would put 02 ahead of 98.
  std::stable_sort(years.begin(), years.end(), [](const YearFiles& a, const YearFiles& b) {
    return IsoYear(a.year) < IsoYear(b.year);
  });
  int damaged = 0;
  for (const YearFiles& files : years) {
    const YearCheck check = CheckYear(fs, files);
    // A year counts once, however many kinds of damage it has, so the closing line speaks of years
    // and not of findings.
    if (!check.whole()) ++damaged;
    for (const std::string& line : YearCheckLines(check)) out << line << '\n';
  }
  const auto total = static_cast<int64_t>(years.size());
  // Tested first because `damaged` is 0 for an empty store too, which would otherwise be reported
  // as whole with 0 years checked.
  if (years.empty()) {
    out << "No statistics files here: nothing to check.\n";
  } else if (damaged == 0) {
    out << "The store is whole: " << Count(total, "year", "years") << " checked.\n";
  } else {
    out << "The store is damaged in " << damaged << " of " << Count(total, "year", "years")
        << ".\n";
  }
  // Also true for a store without any files. RunProgram's `--check` turns false into the exit code
  // kExitStoreDamaged.
  return damaged == 0;
}

}  // namespace lumatrak
