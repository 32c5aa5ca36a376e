#pragma once

#include <string>
#include <vector>

#include "platform/file_system.h"
#include "settings/settings.h"

namespace lumatrak {

// The names of the logs a harvest reads: those of the --log options, each
// pattern replaced by the names it matches (in byte order) and each name
// kept once; or logFile alone when no --log was given. A pattern whose
// directory does not exist matches nothing; one that cannot be listed for
// another reason throws FatalIoError.
std::vector<std::string> LogNames(FileSystem& fs, const Settings& settings);

}  // namespace lumatrak
