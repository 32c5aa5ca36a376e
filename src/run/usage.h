#pragma once

#include <string>

namespace lumatrak {

extern const char kVersion[];

// The text of --help: the options, the dates, the files and the exit codes.
std::string UsageText();

}  // namespace lumatrak
