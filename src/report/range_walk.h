#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/file_system.h"
#include "text/date.h"

namespace lumatrak {

// The two-digit year whose files hold a walk year: years 100 to 198 stand
// for the years after 99.
int FileYear(int year);

// The walk's positions, 12 x 31 a year, numbered in walk order.
int64_t WalkPositionNumber(const DateTriple& date);
DateTriple WalkPositionOfNumber(int64_t number);

// What the walk hands on: each stored day of the range, in calendar order,
// with its records in file order.
class StoredDayVisitor {
 public:
  virtual ~StoredDayVisitor() = default;
  // `date` is the walk position: its year may be 100 to 198.
  virtual void BeginDay(const DateTriple& date) = 0;
  // A run of the day's records, 27 bytes each; a day may bring several.
  virtual void Records(const uint8_t* records, size_t count) = 0;
  virtual void EndDay() = 0;
};

// Visits every stored day from start to end (start not after end) in
// calendar order over 12 x 31 positions a year, skipping years without an
// index file. Positions outside the index are never looked up; an end the
// walk cannot reach ends it after December 31 of the end year. File errors
// throw FatalIoError.
void WalkStoredRange(FileSystem& fs, const DateTriple& start, const DateTriple& end,
                     StoredDayVisitor& visitor);

}  // namespace lumatrak
