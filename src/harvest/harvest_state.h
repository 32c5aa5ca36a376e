#pragma once

#include <string>

#include "text/date.h"

namespace lumatrak {

// What the log scan carries from one line to the next; lives for one harvest.
struct HarvestState {
  DateTriple today;             // lines of this date are skipped
  DateTriple currentDay;        // the day whose lines are being read; month 0 before the first
  bool harvesting = false;      // the lines of currentDay are being stored
  bool indexHeld = false;       // the store holds the index of currentDay's year
  bool requestPending = false;  // the last harvested line was a file request
  std::string requestedText;    // what that request named
};

}  // namespace lumatrak
