#pragma once

#include "platform/platform.h"
#include "settings/settings.h"

namespace lumatrak {

// Harvest phase: reads the mailer log named by settings.logFile, or the logs
// the --log options name (as one stream, oldest first), in the classic
// format or binkd's, storing every day but today that the statistics files
// do not hold yet and appending file requests to settings.fileRequestLog. A missing log is
// passed over; one that cannot be opened or read throws FatalIoError. A
// compressed log found damaged is passed over, the rest harvested, and the
// harvest then throws its FatalIoError (kExitDamagedCompressedLog); a log
// cut short while it is read stops the harvest with kExitLogChanged, the
// days ended before that stored.
void HarvestLog(Platform& platform, const Settings& settings);

}  // namespace lumatrak
