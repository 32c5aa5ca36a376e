#include "filters/address_list_file.h"

#include <memory>
#include <optional>

#include "platform/line_reader.h"
#include "text/text.h"

namespace lumatrak {
namespace {

// A number of the word, within the field's width; a wider value is refused
// like any text that is not a number.
std::optional<uint16_t> ReadField(std::string_view text, int32_t max) {
  const TextToIntResult result = TextToInt(text);
  if (!result.ok() || result.value < 0 || result.value > max) return std::nullopt;
  return static_cast<uint16_t>(result.value);
}

bool IsAll(std::string_view text) { return UpperCase(text) == "ALL"; }

// The pattern a word stands for, defaults taken from the list's current
// entry; nullopt when the word does not read.
std::optional<AddressPattern> ReadWord(std::string_view word, const PatternList& list) {
  const AddressPattern* current = list.current();
  AddressPattern pattern;

  if (const size_t colon = word.find(':'); colon != std::string_view::npos) {
    const std::optional<uint16_t> zone = ReadField(word.substr(0, colon), 255);
    if (!zone) return std::nullopt;
    pattern.zone = static_cast<uint8_t>(*zone);
    word.remove_prefix(colon + 1);
  } else {
    pattern.zone = current ? current->zone : 1;
  }

  if (const size_t slash = word.find('/'); slash != std::string_view::npos) {
    const std::optional<uint16_t> net = ReadField(word.substr(0, slash), 65535);
    if (!net) return std::nullopt;
    pattern.net = *net;
    word.remove_prefix(slash + 1);
  } else if (IsAll(word)) {
    pattern.net = WILDCARD;
  } else if (current == nullptr) {
    return std::nullopt;
  } else {
    pattern.net = current->net;
  }

  // A whole zone: node and point are not read, and are fixed so that two
  // words for the same zone give one entry.
  if (pattern.net == WILDCARD) {
    pattern.node = WILDCARD;
    pattern.point = WILDCARD;
    return pattern;
  }

  if (const size_t dot = word.find('.'); dot != std::string_view::npos) {
    const std::optional<uint16_t> point = ReadField(word.substr(dot + 1), 65535);
    if (!point) return std::nullopt;
    pattern.point = *point;
    word = word.substr(0, dot);
  } else {
    pattern.point = WILDCARD;
  }

  if (IsAll(word)) {
    pattern.node = WILDCARD;
  } else {
    const std::optional<uint16_t> node = ReadField(word, 65535);
    if (!node) return std::nullopt;
    pattern.node = *node;
  }
  return pattern;
}

}  // namespace

void ParseAddressListLine(std::string_view line, PatternList& list) {
  while (!line.empty()) {
    const size_t blank = line.find(' ');
    const std::string_view word = line.substr(0, blank);
    line.remove_prefix(blank == std::string_view::npos ? line.size() : blank + 1);
    if (word.empty()) continue;
    if (const std::optional<AddressPattern> pattern = ReadWord(word, list)) {
      InsertPattern(list, *pattern);
    }
  }
}

void LoadAddressList(FileSystem& fs, const std::string& name, PatternList& list) {
  std::unique_ptr<File> file = OpenIfPresent(fs, name);
  if (!file) return;
  LineReader reader(*file);
  std::string_view line;
  while (reader.ReadLine(&line)) ParseAddressListLine(line, list);
  file->Close();
}

}  // namespace lumatrak
