#include "text/name_pattern.h"

#include "platform/name_resolution.h"

namespace lumatrak {
namespace {

// Matches one "[...]" set at pattern[at] against c. Returns the position after
// the set, or 0 when the set has no closing "]" (the "[" is then literal).
size_t MatchSet(std::string_view pattern, size_t at, char c, bool* matched) {
  size_t i = at + 1;
  const bool negated = i < pattern.size() && (pattern[i] == '!' || pattern[i] == '^');
  if (negated) ++i;
  const char folded = FoldCase(c);
  bool in_set = false;
  bool first = true;
  for (; i < pattern.size(); ++i) {
    // A "]" right after the opening (or its negation) is a member.
    if (pattern[i] == ']' && !first) {
      *matched = in_set != negated;
      return i + 1;
    }
    first = false;
    char low = FoldCase(pattern[i]);
    char high = low;
    if (i + 2 < pattern.size() && pattern[i + 1] == '-' && pattern[i + 2] != ']') {
      high = FoldCase(pattern[i + 2]);
      i += 2;
    }
    if (folded >= low && folded <= high) in_set = true;
  }
  return 0;
}

}  // namespace

bool HasWildcard(std::string_view name) { return name.find_first_of("*?[") != name.npos; }

bool MatchesPattern(std::string_view pattern, std::string_view name) {
  if (!name.empty() && name[0] == '.' && (pattern.empty() || pattern[0] != '.')) return false;
  // Greedy with one backtrack point: the last "*" and where it was tried.
  size_t p = 0;
  size_t n = 0;
  size_t star = std::string_view::npos;
  size_t star_n = 0;
  while (n < name.size()) {
    if (p < pattern.size()) {
      const char c = pattern[p];
      if (c == '*') {
        star = p++;
        star_n = n;
        continue;
      }
      if (c == '?') {
        ++p;
        ++n;
        continue;
      }
      if (c == '[') {
        bool matched = false;
        if (const size_t after = MatchSet(pattern, p, name[n], &matched)) {
          if (matched) {
            p = after;
            ++n;
            continue;
          }
        } else if (name[n] == '[') {
          ++p;
          ++n;
          continue;
        }
      } else if (FoldCase(c) == FoldCase(name[n])) {
        ++p;
        ++n;
        continue;
      }
    }
    if (star == std::string_view::npos) return false;
    p = star + 1;
    n = ++star_n;
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace lumatrak
