/*
 * Turns raw bytes into a quoted JSON string in one pass, taking one character or one bad byte from
 * the front at each step.
 */
#include "report/json_text.h"

#include <cstdint>

namespace lumatrak {
namespace {

// The length of the well-formed UTF-8 sequence at the start of `text`, or 0
// when its first byte starts none (overlong forms, surrogates and values
// past U+10FFFF are not well-formed).
size_t Utf8SequenceLength(std::string_view text) {
  const auto byte = [&text](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = byte(0);
  size_t length = 0;
  // The second byte's range narrows for some leads: after E0 it starts at A0, so the overlong E0
  // 80 80 fails, and after ED it ends at 9F, which keeps surrogates out.
  uint8_t low = 0x80;
  uint8_t high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // Text cut off in mid-sequence fails here, before byte() could read past its end.
  if (text.size() < length) return 0;
  if (byte(1) < low || byte(1) > high) return 0;
  for (size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  }
  return length;
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  while (!text.empty()) {
    const auto c = static_cast<uint8_t>(text[0]);
    size_t used = 1;
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20) {
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    } else if (c < 0x80) {
      out += static_cast<char>(c);
    } else if ((used = Utf8SequenceLength(text)) != 0) {
      out.append(text.substr(0, used));
    } else {
      out += "\\ufffd";
      used = 1;
    }
    text.remove_prefix(used);
  }
  out += '"';
}

}  // namespace lumatrak
