/*
 * Joins the parts as they come, without checking the year's range.
 */
#include "store/year_file_name.h"

#include "text/text.h"

namespace lumatrak {

std::string YearFileName(int year, std::string_view extension) {
  return "LMTRK" + IntToText(year) + std::string(extension);
}

}  // namespace lumatrak
