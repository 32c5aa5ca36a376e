#include "platform/file_system.h"

#include <cerrno>

#include "platform/fatal_io_error.h"

namespace lumatrak {

// File systems made for one purpose (a test's recorder) need not list or
// keep scratch files.
bool FileSystem::ListFiles(const std::string&, std::vector<std::string>*, int* error) {
  *error = ENOTSUP;
  return false;
}

std::unique_ptr<File> FileSystem::CreateScratch(const std::string&, int* error) {
  *error = ENOTSUP;
  return nullptr;
}

std::unique_ptr<File> OpenOrStop(FileSystem& fs, const std::string& name, OpenMode mode) {
  int error = 0;
  std::unique_ptr<File> file = fs.Open(name, mode, &error);
  if (!file) {
    const bool writing = mode != OpenMode::kRead;
    throw FatalIoError::FromErrno(DisplayName(name, writing),
                                  mode == OpenMode::kCreate ? "create" : "open", error);
  }
  return file;
}

}  // namespace lumatrak
