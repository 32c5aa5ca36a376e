#include "platform/file_system.h"

#include "platform/fatal_io_error.h"

namespace lumatrak {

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
