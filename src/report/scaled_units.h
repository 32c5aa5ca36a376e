#pragma once

#include <cstdint>
#include <string>

#include "store/real6.h"

namespace lumatrak {

// What the scaled units mean, said once where they are shown.
inline constexpr const char* kScaledUnitsNote =
    "1 K = 1,024 bytes; M, G and T are further steps of 1,024.";

// A byte count in the unit that keeps it below 1,024: whole bytes ("512 b")
// below 1 K, else hundredths of K, M, G or T ("1.50 K", "953.09 G"),
// truncated as the text report's M; beyond 1,024 T the T count grows. A
// count below one byte that is not zero reads "<1 b", never 0. Negative
// counts are shown in bytes, with their sign.
std::string FormatScaledBytes(const Real6& bytes);
std::string FormatScaledBytes(uint64_t bytes);

// Seconds as "hh:mm:ss" below a day, else as days and "hh:mm" ("9 d 04:05").
// A negative count is "-" and the text of its magnitude.
std::string FormatDaysDuration(__int128 seconds);

}  // namespace lumatrak
