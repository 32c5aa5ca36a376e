#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "harvest/day_tally.h"
#include "store/node_address.h"
#include "store/system_list.h"

namespace lumatrak {

// One file that binkd moved, from the message of a line such as
// "sent: /outb/0b00a101.su0 (122880, 122880.00 CPS, 2:5020/1@fidonet)" or
// "rcvd: 0000b101.pkt (1536, 1536.00 CPS, 2:5020/2@fidonet)".
struct BinkdTransfer {
  bool sent = false;
  NodeAddress address;  // the domain dropped; no point is point 0
  int64_t bytes = 0;    // the file's whole size, also when it was resumed
  int32_t seconds = 0;  // bytes / CPS to the nearest second, at least 1
};

// Whether a message starts as a transfer does: "sent: " or "rcvd: ".
bool IsTransferMessage(std::string_view message);

// Reads a "sent: " or "rcvd: " message. nullopt for any other message and
// for one that does not read: a cut line, a size or CPS that is not a
// number, an address out of range, seconds beyond 32 bits.
std::optional<BinkdTransfer> ReadBinkdTransfer(std::string_view message);

// Books the transfer of a line's message on the system it names, inserting
// it when new. A message that does not read, or whose seconds would take the
// system's total for the day beyond 32 bits, books nothing.
void BookBinkdTransfer(SystemList& systems, std::string_view message);
// The same on the day being harvested.
void BookBinkdTransfer(DayTally& tally, std::string_view message);

}  // namespace lumatrak
