#include "report/run_report.h"

namespace lumatrak {

void RunReport(Platform&, Settings&, const AddressFilters&) {}

}  // namespace lumatrak
