#pragma once

#include <string_view>

namespace lumatrak {

// Whether a name holds any of the shell's wildcard characters: * ? [
bool HasWildcard(std::string_view name);

// Matches a name against a shell-style pattern, ignoring ASCII case as file
// names do here: "*" any run of characters, "?" any one, "[abc]", "[a-z]"
// and "[!a-z]" (or "[^a-z]") one of or none of a set; a "[" without its "]"
// stands for itself. As in the shell, a name starting with "." is matched
// only by a pattern that starts with one.
bool MatchesPattern(std::string_view pattern, std::string_view name);

}  // namespace lumatrak
