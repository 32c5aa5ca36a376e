#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/file_system.h"
#include "report/range_walk.h"

namespace lumatrak {

// One line of warning, such as a damaged file's name and what is wrong.
using Warn = std::function<void(const std::string&)>;

// The link figures of the stored records for one walk, from each year's
// companion file. A missing file reads as not known; a damaged one too, and
// `warn` is told once. The walk's files stay the report's only stops.
std::unique_ptr<LinkFigureSource> MakeStoredLinkSource(FileSystem& fs, const Warn& warn);

}  // namespace lumatrak
