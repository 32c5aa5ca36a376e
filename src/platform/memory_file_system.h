#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace lumatrak {

// A file system held in memory, for tests and fuzzing: no disk is touched.
// Names resolve as on the real one (exact name first, else the first name in
// byte order that equals it ignoring ASCII case). Directories are not
// modelled, except names marked with AddDirectory, which cannot be opened
// and are found only by their exact name.
class MemoryFileSystem : public FileSystem {
 public:
  using FileSystem::Open;
  std::unique_ptr<File> Open(const std::string& name, OpenMode mode, OpenOutcome* outcome) override;
  void Rename(const std::string& from, const std::string& to) override;
  void Remove(const std::string& name) override;
  void SyncDirectoryOf(const std::string& name) override;
  std::unique_ptr<FileLock> LockFile(const std::string& name) override;
  // The files whose names start with `dir` and one "/" (ignoring case), or
  // that hold no "/" at all for "".
  bool ListFiles(const std::string& dir, std::vector<std::string>* names, int* error) override;
  std::unique_ptr<File> CreateScratch(const std::string& label, int* error) override;

  void WriteFile(const std::string& name, std::string content);
  // The content of a file as stored (exact name), or nullptr when absent.
  const std::string* Find(const std::string& name) const;
  bool Exists(const std::string& name) const { return Find(name) != nullptr; }
  std::string Read(const std::string& name) const;
  void AddDirectory(const std::string& name) { directories_.insert(name); }
  // The date a file opened afterwards reports as its last change; a file
  // without one reports none, like a standard stream.
  void SetModificationDate(const std::string& name, CalendarDate date) { dates_[name] = date; }

  // The standard streams.
  std::string& standard_input() { return *stdin_; }
  const std::string& standard_output() const { return *stdout_; }

  // Every stored name, in byte order.
  std::set<std::string> Names() const;

  // What changed the directory, in order: "create NAME", "rename FROM TO",
  // "sync directory of NAME", "lock NAME".
  const std::vector<std::string>& journal() const { return journal_; }

 private:
  std::string Resolve(const std::string& name) const;

  // The harvest writes its store on a thread of its own while it lists the
  // directory and reads the log: one call at a time changes or reads the names.
  // A copy or a move takes the files, not the mutex.
  struct Mutex : std::mutex {
    Mutex() = default;
    Mutex(const Mutex&) : std::mutex() {}
    Mutex& operator=(const Mutex&) { return *this; }
  };
  mutable Mutex mutex_;
  std::map<std::string, std::shared_ptr<std::string>> files_;
  std::set<std::string> directories_;
  std::vector<std::string> journal_;
  std::map<std::string, CalendarDate> dates_;
  std::shared_ptr<std::string> stdin_ = std::make_shared<std::string>();
  std::shared_ptr<std::string> stdout_ = std::make_shared<std::string>();
};

}  // namespace lumatrak
