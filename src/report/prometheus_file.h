#pragma once

#include <ostream>
#include <string>

#include "platform/file_system.h"

namespace lumatrak {

// Sums the whole store and writes it to `name` as PrometheusText: to a
// temporary file beside it (whose name does not end in .prom, so a
// collector reading *.prom never sees a part), synced and renamed over it.
// "" is standard output. A damaged link figures file is read as not known,
// with a warning on `err`; other file errors throw FatalIoError, leaving
// the old file.
void WritePrometheusFile(FileSystem& fs, const std::string& name, std::ostream& err);

}  // namespace lumatrak
