#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lumatrak {

// ASCII-only case folding, independent of the locale.
char FoldCase(char c);
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

// `dir` and `name` joined by one "/".
std::string JoinPath(std::string_view dir, std::string_view name);

// What name resolution needs to know about directories.
class DirectoryReader {
 public:
  virtual ~DirectoryReader() = default;
  // Whether `path` names an existing entry (a dangling link counts).
  virtual bool Exists(const std::string& path) = 0;
  // The entry names of directory `dir` ("" is the current directory); empty
  // when it cannot be read.
  virtual std::vector<std::string> Entries(const std::string& dir) = 0;
  // Whether `path` is a directory (or a link to one).
  virtual bool IsDirectory(const std::string& path) {
    (void)path;
    return false;
  }
};

// Maps a name written in any case onto the file system, one "/"-separated
// component at a time: a component that exists as written is kept; otherwise
// the first entry, in byte order, equal to it ignoring ASCII case (for the
// last component, the name of a file, directories are passed over);
// otherwise it stays as written (so a new file is created under the name
// given).
std::string ResolveName(const std::string& name, DirectoryReader& reader);

}  // namespace lumatrak
