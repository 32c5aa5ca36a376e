#pragma once

#include <string_view>

#include "platform/platform.h"
#include "settings/settings.h"
#include "store/real6.h"

namespace lumatrak::reference {

// The harvest phase as it was before its hot paths were rewritten for
// speed: the same files must come out of both, for every input.
void HarvestLog(Platform& platform, const Settings& settings);

// The number reader of transfer lines as it was.
TextToReal6Result TextToReal6(std::string_view text);

}  // namespace lumatrak::reference
