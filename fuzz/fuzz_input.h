#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lumatrak::fuzzing {

// Cuts a fuzz input into parts at a separator that text rarely holds, so one
// input can carry several files and arguments.
inline std::vector<std::string> SplitInput(const uint8_t* data, size_t size, size_t parts) {
  constexpr std::string_view kSeparator = "\xFE\xFD";
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> out;
  while (out.size() + 1 < parts) {
    const size_t at = rest.find(kSeparator);
    if (at == std::string_view::npos) break;
    out.emplace_back(rest.substr(0, at));
    rest.remove_prefix(at + kSeparator.size());
  }
  out.emplace_back(rest);
  out.resize(parts);
  return out;
}

// Splits text at '\n' (arguments of a command line).
inline std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      if (start < text.size()) lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace lumatrak::fuzzing
