#pragma once

#include "platform/file_system.h"

namespace lumatrak {

// The real file system of a POSIX host. Names are resolved ignoring case
// (see ResolveName); a directory is never opened as a file (EISDIR).
class PosixFileSystem : public FileSystem {
 public:
  using FileSystem::Open;
  std::unique_ptr<File> Open(const std::string& name, OpenMode mode, OpenOutcome* outcome) override;
  void Rename(const std::string& from, const std::string& to) override;
  void Remove(const std::string& name) override;
  void SyncDirectoryOf(const std::string& name) override;
  std::unique_ptr<FileLock> LockFile(const std::string& name) override;
  bool ListFiles(const std::string& dir, std::vector<std::string>* names, int* error) override;
  std::unique_ptr<File> CreateScratch(const std::string& label, int* error) override;

  // The name as this file system would open it.
  std::string Resolve(const std::string& name);
};

}  // namespace lumatrak
