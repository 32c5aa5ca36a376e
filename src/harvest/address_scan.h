#pragma once

#include <optional>
#include <string_view>

#include "store/node_address.h"

namespace lumatrak {

// The address that a log line text begins with: its leading run of digits,
// ":", "/" and "." when that run is 4 to 18 characters long and ends before
// the 20th character (a line text that is only such a run counts too).
// Returns an empty view when the line names no address.
std::string_view AddressText(std::string_view lineText);

// ParseNodeAddress of a text, with the usual zone:net/node and
// zone:net/node.point read in one pass.
std::optional<NodeAddress> ReadAddressText(std::string_view addressText);

// The address that selects a system, of a line whose text starts at
// `textStart`: ReadAddressText of its AddressText, nullopt when it has
// none. The usual line's first 16 bytes of text are sorted at once.
std::optional<NodeAddress> ReadAddressLine(std::string_view line, size_t textStart);

}  // namespace lumatrak
