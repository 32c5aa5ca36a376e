#pragma once

#include <memory>

#include "platform/fatal_io_error.h"
#include "platform/file_system.h"

namespace lumatrak {

// The error of a log that changed under its reading: cut short (logrotate's
// copytruncate, a log trimmed by hand) or no longer the text an earlier pass
// read. Its number is kExitLogChanged.
FatalIoError LogChangedWhileRead(const std::string& name);

// A log that must not be cut while it is read: a read that meets the end of
// the file before the size it had when it was opened, or finds the file
// shorter than what was read of it, throws LogChangedWhileRead, where the
// text would otherwise just end early (or go on with another text) and the
// day then open be stored as if whole. A file that grows is read on as
// usual; one of no size (a pipe, standard input) is never checked.
class CutCheckedFile : public File {
 public:
  explicit CutCheckedFile(std::unique_ptr<File> file);

  size_t Read(char* buffer, size_t n) override;
  void Seek(uint64_t offset) override;
  void Write(const char* data, size_t n) override { file_->Write(data, n); }
  uint64_t Size() override { return file_->Size(); }
  void Truncate(uint64_t size) override { file_->Truncate(size); }
  void Sync() override { file_->Sync(); }
  void Close() override { file_->Close(); }
  const std::string& name() const override { return file_->name(); }
  std::optional<CalendarDate> ModificationDate() override { return file_->ModificationDate(); }

 private:
  std::unique_ptr<File> file_;
  uint64_t sizeAtOpen_;
  uint64_t position_ = 0;
};

}  // namespace lumatrak
