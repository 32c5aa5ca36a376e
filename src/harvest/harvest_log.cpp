#include "harvest/harvest_log.h"

namespace lumatrak {

void HarvestLog(Platform&, const Settings&) {}

}  // namespace lumatrak
