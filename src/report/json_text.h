#pragma once

#include <string>
#include <string_view>

namespace lumatrak {

// Appends the text as a JSON string, quotes and all (RFC 8259): the quote,
// the backslash and the control characters escaped, other characters as
// they are. A byte that is not part of well-formed UTF-8 becomes U+FFFD, so
// a file name or a title typed in another encoding still makes a document
// every reader takes.
void AppendJsonString(std::string& out, std::string_view text);

}  // namespace lumatrak
