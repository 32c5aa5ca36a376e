#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "store/store_check.h"

namespace lumatrak {

// The --check lines of one year: what it holds, then what is harmless, then
// each kind of damage with its first instance.
std::vector<std::string> YearCheckLines(const YearCheck& check);

// Checks every year of the store in the current directory, oldest first,
// and writes what it finds, ending with a line on the whole store. Returns
// whether the store is whole. Changes nothing.
bool CheckStore(FileSystem& fs, std::ostream& out);

}  // namespace lumatrak
