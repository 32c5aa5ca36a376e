#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/file_system.h"
#include "store/link_figures.h"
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
  // `figures` holds each record's link figures when the walk reads them,
  // else it is null.
  virtual void Records(const uint8_t* records, const LinkFigures* figures, size_t count) = 0;
  virtual void EndDay() = 0;
};

// Where the walk finds the link figures of the records it reads: the store's
// companion files, or a test's figures. One source serves one walk.
class LinkFigureSource {
 public:
  virtual ~LinkFigureSource() = default;
  virtual void BeginYear(int fileYear) = 0;
  // The figures of the year's day data records first..first+count-1,
  // numbered from 1; not known (all zero) where none are stored.
  virtual void Read(int64_t first, size_t count, LinkFigures* out) = 0;
  virtual void EndYear() = 0;
};

// Visits every stored day from start to end (start not after end) in
// calendar order over 12 x 31 positions a year, skipping years without an
// index file. Positions outside the index are never looked up; an end the
// walk cannot reach ends it after December 31 of the end year. File errors
// throw FatalIoError. With `links`, each run of records comes with its link
// figures; without, no figure is read at all.
void WalkStoredRange(FileSystem& fs, const DateTriple& start, const DateTriple& end,
                     StoredDayVisitor& visitor, LinkFigureSource* links = nullptr);

}  // namespace lumatrak
