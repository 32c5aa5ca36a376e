#include "filters/address_filters.h"

namespace lumatrak {

void LoadAddressFilters(FileSystem&, const Settings&, AddressFilters&) {}

}  // namespace lumatrak
