/*
 * Works out which logs a harvest reads, as names only: the patterns are expanded in the order
 * given, and a name that comes up again keeps its first place. Directories are listed just for
 * patterns with wildcards, so a plain name is returned even when no such file exists.
 */
#include "harvest/log_names.h"

#include <algorithm>
#include <cerrno>
#include <set>

#include "platform/fatal_io_error.h"
#include "text/name_pattern.h"

namespace lumatrak {
namespace {

// The names a pattern matches; a name without wildcards stands for itself.
// Wildcards count in the last part of the name only.
std::vector<std::string> Expand(FileSystem& fs, const std::string& pattern) {
  const size_t slash = pattern.rfind('/');
  // "/a*" lists "/", "logs/a*" lists "logs", and "a*" has an empty dir, which stands for the
  // current directory.
  const std::string dir = slash == std::string::npos ? std::string()
                          : slash == 0               ? std::string("/")
                                                     : pattern.substr(0, slash);
  const std::string base = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
  if (!HasWildcard(base)) return {pattern};
  std::vector<std::string> entries;
  int error = 0;
  if (!fs.ListFiles(dir, &entries, &error)) {
    if (error == ENOENT || error == ENOTDIR) return {};
    throw FatalIoError::FromErrno(dir.empty() ? "current directory" : dir, "list", error);
  }
  std::vector<std::string> matches;
  for (std::string& entry : entries) {
    const size_t entry_slash = entry.rfind('/');
    const std::string_view name = entry_slash == std::string::npos
                                      ? std::string_view(entry)
                                      : std::string_view(entry).substr(entry_slash + 1);
    // The name is a view into entry, so it is matched before entry is moved away.
    if (MatchesPattern(base, name)) matches.push_back(std::move(entry));
  }
  std::sort(matches.begin(), matches.end());
  return matches;
}

}  // namespace

std::vector<std::string> LogNames(FileSystem& fs, const Settings& settings) {
  if (settings.extra.logs.empty()) return {settings.logFile};
  std::vector<std::string> names;
  std::set<std::string> seen;
  for (const std::string& pattern : settings.extra.logs) {
    for (std::string& name : Expand(fs, pattern)) {
      // Names are compared as spelled: "a.log" and "./a.log" both stay. The set takes a copy,
      // which leaves name whole for the move.
      if (seen.insert(name).second) names.push_back(std::move(name));
    }
  }
  return names;
}

}  // namespace lumatrak
