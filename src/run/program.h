#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "filters/address_filters.h"
#include "platform/platform.h"
#include "settings/settings.h"

namespace lumatrak {

// Settings phase: the defaults, then the configuration file, then the
// command line, then the address lists.
void LoadSettings(Platform& platform, const std::vector<std::string>& args, Settings& settings,
                  AddressFilters& filters);

// A whole run: settings, harvest, report. Returns the exit code: 0 after a
// completed run, the error number after a fatal I/O stop, whose one-line
// message goes to `err`. --help and --version write to `out` and touch no file.
int RunProgram(const std::vector<std::string>& args, Platform& platform, std::ostream& out,
               std::ostream& err);

}  // namespace lumatrak
