/*
 * Compares and joins names, and resolves them against the directories a DirectoryReader shows.
 * ResolveName works from left to right and looks each component up in the path resolved so far, so
 * a directory found under another spelling is the one searched next. A directory is listed only
 * when the component does not exist as written.
 */
#include "platform/name_resolution.h"

#include <optional>

namespace lumatrak {

char FoldCase(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u >= 'A' && u <= 'Z') ? static_cast<char>(u - 'A' + 'a') : c;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  }
  return true;
}

std::string JoinPath(std::string_view dir, std::string_view name) {
  std::string path(dir);
  if (!path.empty() && path.back() != '/') path.push_back('/');
  path.append(name);
  return path;
}

namespace {

// A directory never stands in for a file: with a directory MQ.Log beside
// the log mq.log, MQ.LOG names the log.
std::optional<std::string> FindIgnoringCase(DirectoryReader& reader, const std::string& dir,
                                            std::string_view component, bool file_wanted) {
  std::optional<std::string> best;
  for (std::string& entry : reader.Entries(dir)) {
    // Keeps the lowest name whatever order the entries come in: for mq.log, MQ.log wins over
    // Mq.log, as capitals sort first. IsDirectory is asked only about an entry that would win.
    if (!EqualsIgnoringCase(entry, component) || (best && entry >= *best)) continue;
    if (file_wanted && reader.IsDirectory(dir + entry)) continue;
    best = std::move(entry);
  }
  return best;
}

}  // namespace

std::string ResolveName(const std::string& name, DirectoryReader& reader) {
  std::string resolved;
  size_t start = 0;
  if (!name.empty() && name[0] == '/') {
    resolved.push_back('/');
    start = 1;
  }
  bool missing = false;  // once a directory is missing, nothing below it can be found
  // Equality lets the empty component after a trailing "/" through, so "logs/" keeps its slash.
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    const std::string_view component(name.data() + start, end - start);
    // Empty or ending in "/", so a component can be appended as it is.
    const std::string dir = resolved;
    std::string chosen(component);
    if (!missing && !component.empty() && component != "." && component != "..") {
      std::string candidate = dir;
      candidate.append(component);
      if (!reader.Exists(candidate)) {
        if (auto found = FindIgnoringCase(reader, dir, component, end == name.size())) {
          chosen = std::move(*found);
        } else {
          missing = true;
        }
      }
    }
    resolved += chosen;
    if (end == name.size()) break;
    resolved += '/';
    start = end + 1;
  }
  return resolved;
}

}  // namespace lumatrak
