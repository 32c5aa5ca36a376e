/*
 * Gives tests throwaway directories, whole-file reads and writes, chosen file dates and a
 * temporary working directory. TempDir and ScopedChdir act in the constructor and undo it in the
 * destructor, where filesystem errors are dropped. ReadWholeFile returns an empty string for a
 * file it cannot open, so a missing file and an empty one look alike.
 */
#include "support/temp_dir.h"

#include <unistd.h>
#include <utime.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace lumatrak::testing {

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/lumatrak-test-XXXXXX";
  // mkdtemp replaces the X characters in place, so it needs a writable, null-terminated copy.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = buffer.data();
}

TempDir::~TempDir() {
  std::error_code ignored;
  // A test may leave a directory read-only; give the owner access back first.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    if (it->is_directory(ignored)) {
      // The iterator opens this directory only on the next increment, so the added access comes in
      // time for the descent.
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
    }
  }
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

void WriteWholeFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  if (!out) throw std::runtime_error("cannot write " + path);
}

bool FileExists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

void SetFileDate(const std::string& path, int year, int month, int day) {
  // Years count from 1900 and months from 0, so 2026-03-07 is stored as 126, 2, 7. With tm_isdst
  // at -1, mktime itself works out whether summer time applies.
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = 12;
  local.tm_isdst = -1;
  const std::time_t when = std::mktime(&local);
  const struct utimbuf times = {when, when};
  if (utime(path.c_str(), &times) != 0) throw std::runtime_error("cannot date " + path);
}

ScopedChdir::ScopedChdir(const std::string& dir) {
  // Saved before the change. If entering dir throws, the destructor does not run and the old
  // directory is still current.
  previous_ = std::filesystem::current_path().string();
  std::filesystem::current_path(dir);
}

ScopedChdir::~ScopedChdir() {
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
}

}  // namespace lumatrak::testing
