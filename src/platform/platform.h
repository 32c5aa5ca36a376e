#pragma once

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/file_system.h"

namespace lumatrak {

// The services a run uses, built in main (or by a test) and passed down.
struct Platform {
  FileSystem& fs;
  Console& console;
  Clock& clock;
};

}  // namespace lumatrak
