#pragma once

#include <string>
#include <vector>

#include "platform/file_system.h"

namespace lumatrak {

// The statistics files of one two-digit year, each in every spelling the
// directory holds: one spelling is the rule, two are damage.
struct YearFiles {
  int year = 0;
  std::vector<std::string> indexNames;  // in byte order
  std::vector<std::string> dataNames;   // in byte order
  std::vector<std::string> linkNames;   // the link figures file; in byte order
};

// The years that a list of file names holds an index or a day data file
// of, by two-digit year, with their link figures files (one alone, beside
// neither, is no year: nothing reads it). Names match ignoring case, and only as the program
// spells them: LMTRK7.IDX is year 7, LMTRK07.IDX no store file.
std::vector<YearFiles> GroupYearFiles(const std::vector<std::string>& names);

// The same for the current directory. A directory that cannot be listed
// throws FatalIoError.
std::vector<YearFiles> ListYearFiles(FileSystem& fs);

}  // namespace lumatrak
