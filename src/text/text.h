#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lumatrak {

// Texts are kept to 255 characters, the length every line and setting is cut to.
inline constexpr size_t kMaxText = 255;

// Decimal digits with a leading "-" when negative; no blanks, no leading zeros.
std::string IntToText(int64_t value);

// The text with a to z replaced by A to Z; every other byte is kept.
std::string UpperCase(std::string_view text);

struct TextToIntResult {
  int32_t value;  // 0 on failure
  int error;      // 0 on success, else the 1-based position where reading stopped
  bool ok() const { return error == 0; }
};

// Reads the whole text as one signed 32-bit number: leading blanks, an
// optional sign, then decimal digits or "$" and hexadecimal digits, which
// must reach the end. Decimal values outside the 32-bit range fail;
// hexadecimal ones are a 32-bit pattern taken as signed.
TextToIntResult TextToInt(std::string_view text);

}  // namespace lumatrak
