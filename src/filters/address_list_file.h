#pragma once

#include <string>
#include <string_view>

#include "filters/pattern_list.h"
#include "platform/file_system.h"

namespace lumatrak {

// Adds the pattern of every word of the file to the list. A missing file
// leaves the list as it is, without a word; "" is standard input. A file
// that is there but cannot be opened or read throws FatalIoError.
void LoadAddressList(FileSystem& fs, const std::string& name, PatternList& list);

// Adds the pattern of every word of one line (words are cut at blanks only).
// A word that does not read is skipped and leaves the current entry as it was.
void ParseAddressListLine(std::string_view line, PatternList& list);

}  // namespace lumatrak
