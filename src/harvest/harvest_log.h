#pragma once

#include "platform/platform.h"
#include "settings/settings.h"

namespace lumatrak {

// Harvest phase: one pass over the mailer log named by settings.logFile,
// storing every day but today that the statistics files do not hold yet and
// appending file requests to settings.fileRequestLog. A missing log is
// passed over; one that cannot be opened or read throws FatalIoError.
void HarvestLog(Platform& platform, const Settings& settings);

}  // namespace lumatrak
