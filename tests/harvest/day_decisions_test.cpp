// Which days a harvest opens, harvests and passes over, and when it saves
// the index: the decisions alone, without a store or threads.
#include "harvest/day_decisions.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace lumatrak::testing {
namespace {

// A script of words, one after another:
//   3/14/94         a line of that date is entered
//   now=3/15/94     the clock reads that date from now on
//   block=3/16/94   BlockDay;  block-open, block-next: BlockOpenDay, BlockNextDay
//   handover        the open day's records are handed to the store
// Each entered line gives a word: "." passed over, "+" or "-" a line of the
// open day (harvested or not), "+3/15" or "-3/15" a new day opened, after
// "Y" when it is of a new year (whose index is then held), and ending in
// "^" when a day not harvested came before it.
struct Case {
  const char* name;
  std::vector<std::string> stored;  // days already in their year's index
  const char* script;
  const char* steps;
};

std::string Play(const Case& c) {
  FixedClock clock{{2024, 6, 1}};
  DayDecisions days(clock);
  std::istringstream script(c.script);
  std::vector<std::string> steps;
  for (std::string word; script >> word;) {
    if (word.rfind("now=", 0) == 0) {
      const DateTriple now = ParseDate(word.substr(4));
      clock.Set({1900 + now.year, now.month, now.day});
    } else if (word.rfind("block=", 0) == 0) {
      days.BlockDay(ParseDate(word.substr(6)));
    } else if (word == "block-open") {
      days.BlockOpenDay();
    } else if (word == "block-next") {
      days.BlockNextDay();
    } else if (word == "handover") {
      days.NoteHandedOver(days.currentDay());
    } else {
      const DateTriple d = ParseDate(word);
      const DayDecisions::Step step = days.Enter(d);
      if (step == DayDecisions::Step::kPassed) {
        steps.push_back(".");
        continue;
      }
      if (step == DayDecisions::Step::kSameDay) {
        steps.push_back(days.harvesting() ? "+" : "-");
        continue;
      }
      days.EndDay();
      std::string text;
      if (step == DayDecisions::Step::kNewYear) {
        YearIndex index;
        for (const std::string& s : c.stored) {
          const DateTriple day = ParseDate(s);
          if (day.year == d.year) index.At(day.month, day.day) = {1, 1};
        }
        days.HoldIndex(index);
        text = "Y";
      }
      text += days.OpenDay(d) ? "+" : "-";
      text += std::to_string(d.month) + "/" + std::to_string(d.day);
      if (days.harvesting() && days.afterDayPassedOver()) text += "^";
      steps.push_back(text);
    }
  }
  std::string joined;
  for (const std::string& step : steps) joined += (joined.empty() ? "" : " ") + step;
  return joined;
}

const Case kCases[] = {
    {"days and years open at their first line",
     {},
     "3/14/94 3/14/94 3/15/94 1/1/95 1/1/95",
     "Y+3/14 + +3/15 Y+1/1 +"},
    {"a date the index has no entry for is no date",
     {},
     "3/14/94 13/5/94 3/0/94 3/14/94",
     "Y+3/14 . . +"},
    {"today is passed over, and stays so after midnight",
     {},
     "now=3/14/94 3/13/94 3/14/94 now=3/15/94 3/15/94 3/14/94 3/16/94",
     "Y+3/13 . . . +3/16"},
    {"a stored day is passed over whole",
     {"3/14/94"},
     "3/13/94 3/14/94 3/14/94 3/15/94",
     "Y+3/13 -3/14 - +3/15^"},
    {"a stored day of another year is no matter", {"3/14/95"}, "3/14/94 3/15/94", "Y+3/14 +3/15"},
    {"a new year holds its own index", {"1/2/95"}, "12/31/94 1/1/95 1/2/95", "Y+12/31 Y+1/1 -1/2"},
    {"a date that comes back after its day was handed over is passed",
     {},
     "3/14/94 handover 3/15/94 3/14/94",
     "Y+3/14 +3/15 -3/14"},
    {"a date that comes back with nothing handed over is harvested",
     {},
     "3/14/94 3/15/94 3/14/94",
     "Y+3/14 +3/15 +3/14"},
    {"what was handed over is forgotten with the year's index",
     {},
     "3/14/94 handover 3/14/95 3/14/94",
     "Y+3/14 Y+3/14 Y+3/14"},
    {"a blocked day is passed over",
     {},
     "block=3/15/94 3/14/94 3/15/94 3/16/94",
     "Y+3/14 -3/15 +3/16^"},
    {"the open day, once blocked, is passed when it comes back",
     {},
     "3/14/94 block-open 3/15/94 3/14/94",
     "Y+3/14 +3/15 -3/14"},
    {"the next day is blocked", {}, "3/14/94 block-next 3/15/94 3/16/94", "Y+3/14 -3/15 +3/16^"},
    {"a block of the next day passes over today",
     {},
     "now=3/15/94 3/14/94 block-next 3/15/94 3/16/94",
     "Y+3/14 . +3/16"},
};

TEST(DayDecisionsTest, WhichDaysAreOpenedAndHarvested) {
  for (const Case& c : kCases) EXPECT_EQ(Play(c), c.steps) << c.name;
}

// The index is saved only when records were handed over since the last
// save, and a checkpoint falls due kCheckpoint after the last save.
TEST(DayDecisionsTest, SavesAndCheckpoints) {
  FixedClock clock{{2024, 6, 1}};
  clock.SetMonotonic(std::chrono::milliseconds(1000));
  DayDecisions days(clock);
  EXPECT_FALSE(days.SaveDue());
  EXPECT_FALSE(days.SavesYear(94));
  days.NoteHandedOver({3, 14, 94});
  EXPECT_TRUE(days.SaveDue());

  clock.SetMonotonic(std::chrono::milliseconds(1000) + DayDecisions::kCheckpoint -
                     std::chrono::milliseconds(1));
  EXPECT_FALSE(days.CheckpointDue());
  clock.SetMonotonic(std::chrono::milliseconds(1000) + DayDecisions::kCheckpoint);
  EXPECT_TRUE(days.CheckpointDue());

  clock.SetMonotonic(std::chrono::milliseconds(5000));
  days.NoteSaved(94);
  EXPECT_FALSE(days.SaveDue());
  EXPECT_TRUE(days.SavesYear(94));
  EXPECT_FALSE(days.SavesYear(95));
  clock.SetMonotonic(std::chrono::milliseconds(5000) + DayDecisions::kCheckpoint -
                     std::chrono::milliseconds(1));
  EXPECT_FALSE(days.CheckpointDue());

  // A newly held index names nothing this run handed over.
  days.NoteHandedOver({3, 15, 94});
  days.HoldIndex(YearIndex());
  EXPECT_FALSE(days.SaveDue());
  EXPECT_FALSE(days.IsDayStored(3, 15));
}

}  // namespace
}  // namespace lumatrak::testing
