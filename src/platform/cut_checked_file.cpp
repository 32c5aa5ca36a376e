#include "platform/cut_checked_file.h"

#include "platform/fatal_io_error.h"

namespace lumatrak {

FatalIoError LogChangedWhileRead(const std::string& name) {
  return FatalIoError(DisplayName(name, false), "read", kExitLogChanged,
                      "the log was cut short or changed while it was read");
}

CutCheckedFile::CutCheckedFile(std::unique_ptr<File> file)
    : file_(std::move(file)), sizeAtOpen_(file_->name().empty() ? 0 : file_->Size()) {}

size_t CutCheckedFile::Read(char* buffer, size_t n) {
  // Cut and written again since the last read: the next bytes would be
  // another text's, read from where the old one stood.
  if (sizeAtOpen_ > 0 && position_ > 0 && file_->Size() < position_) {
    throw LogChangedWhileRead(name());
  }
  const size_t got = file_->Read(buffer, n);
  position_ += got;
  if (got == 0 && n > 0 && position_ < sizeAtOpen_) throw LogChangedWhileRead(name());
  return got;
}

void CutCheckedFile::Seek(uint64_t offset) {
  file_->Seek(offset);
  position_ = offset;
}

}  // namespace lumatrak
