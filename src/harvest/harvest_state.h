#pragma once

#include <string>
#include <vector>

#include "text/date.h"

namespace lumatrak {

// What the log scan carries from one line to the next; lives for one harvest.
struct HarvestState {
  // Every date that was today at a reading of the clock during the harvest:
  // their lines are skipped. A harvest that runs past midnight reads both.
  std::vector<DateTriple> todays;
  DateTriple currentDay;        // the day whose lines are being read; month 0 before the first
  bool harvesting = false;      // the lines of currentDay are being stored
  bool indexHeld = false;       // the store holds the index of currentDay's year
  bool requestPending = false;  // the last harvested line was a file request
  std::string requestedText;    // what that request named
};

}  // namespace lumatrak
