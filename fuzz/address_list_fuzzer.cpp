// Address list files of any bytes. Beyond not crashing: the lookups that
// decide the report agree with trying every entry in turn, for addresses on,
// next to and between the entries.
#include <cstdint>
#include <vector>

#include "filters/address_filters.h"
#include "filters/address_list_file.h"
#include "platform/memory_file_system.h"

using namespace lumatrak;

namespace {

bool MatchesLinearly(const NodeAddress& address, const PatternList& list) {
  for (const AddressPattern& pattern : list) {
    if (MatchesPattern(address, pattern)) return true;
  }
  return false;
}

uint16_t Near(uint16_t value, int delta) { return static_cast<uint16_t>(value + delta); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemoryFileSystem fs;
  fs.WriteFile("LIST", std::string(reinterpret_cast<const char*>(data), size));
  PatternList list;
  LoadAddressList(fs, "LIST", list);
  if (list.count() > 0 && list.current() == nullptr) __builtin_trap();

  std::vector<NodeAddress> probes;
  for (const AddressPattern& p : list) {
    for (int delta : {-1, 0, 1}) {
      probes.push_back({p.zone, Near(p.net, delta), p.node, p.point});
      probes.push_back({p.zone, p.net, Near(p.node, delta), p.point});
      probes.push_back({p.zone, p.net, p.node, Near(p.point, delta)});
    }
    if (probes.size() > 3000) break;
  }
  for (const NodeAddress& a : probes) {
    if (MatchesAnyPattern(a, list) != MatchesLinearly(a, list)) __builtin_trap();
  }
  return 0;
}
