#pragma once

#include <string>

#include "store/real6.h"

namespace lumatrak {

// The exact value of a Real6 in decimal: a whole number as its digits, any
// other value as the shortest decimal fraction equal to it (every Real6 is a
// whole number times a power of two, so one always exists): 0.5, -1234.125.
// The smallest magnitude, 2^-128, has 128 decimals.
std::string ExactDecimalText(const Real6& value);

}  // namespace lumatrak
