#pragma once

#include <string>
#include <string_view>

namespace lumatrak::testing {

// The bytes of a gzip file holding `text`, as gzip would write it.
std::string Gzip(std::string_view text);

}  // namespace lumatrak::testing
