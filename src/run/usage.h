#pragma once

namespace lumatrak {

extern const char kVersion[];
extern const char kUsageText[];

}  // namespace lumatrak
