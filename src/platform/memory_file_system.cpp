/*
 * Files are shared strings in a map from name to content, and an open file is a handle with its
 * own position on one of them. Open, Rename, Remove and LockFile take mutex_, turn the given name
 * into a stored one with Resolve and then work on the map, while WriteFile and Find use the name
 * exactly. Renaming, removing or rewriting changes the map entry, so a handle already open keeps
 * its old string; opening to create anew clears the string itself, which other handles on it see.
 */
#include "platform/memory_file_system.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/fatal_io_error.h"
#include "platform/name_resolution.h"

namespace lumatrak {
namespace {

class MemoryFile : public File {
 public:
  // An append file and the standard streams write every byte at the end.
  MemoryFile(std::shared_ptr<std::string> data, std::string name, bool append,
             std::optional<CalendarDate> date = std::nullopt)
      : data_(std::move(data)), name_(std::move(name)), append_(append), date_(date) {}

  size_t Read(char* buffer, size_t n) override {
    CheckOpen();
    // Seek may have gone past the end: that reads as end of file, and the subtraction below cannot
    // wrap.
    if (position_ >= data_->size()) return 0;
    const size_t got = std::min<uint64_t>(n, data_->size() - position_);
    std::memcpy(buffer, data_->data() + position_, got);
    position_ += got;
    return got;
  }

  void Write(const char* data, size_t n) override {
    CheckOpen();
    if (append_) position_ = data_->size();
    // A gap left by Seek is filled with zero bytes: 3 bytes stored, position 5 and 2 bytes written
    // give 7, with zeros at 3 and 4.
    if (data_->size() < position_ + n) data_->resize(position_ + n);
    std::memcpy(data_->data() + position_, data, n);
    position_ += n;
  }

  void Seek(uint64_t offset) override {
    CheckOpen();
    position_ = offset;
  }

  uint64_t Size() override {
    CheckOpen();
    return data_->size();
  }

  void Truncate(uint64_t size) override {
    CheckOpen();
    // Leaves position_ alone, so a write after a cut may start past the new end.
    data_->resize(size);
  }

  void Sync() override { CheckOpen(); }

  void Close() override {
    CheckOpen();
    closed_ = true;
  }

  const std::string& name() const override { return name_; }

  std::optional<CalendarDate> ModificationDate() override {
    CheckOpen();
    return date_;
  }

 private:
  void CheckOpen() {
    if (closed_) throw FatalIoError::FromErrno(name_, "use", EBADF);
  }

  std::shared_ptr<std::string> data_;
  std::string name_;
  bool append_;  // every write goes to the end
  std::optional<CalendarDate> date_;
  uint64_t position_ = 0;
  bool closed_ = false;
};

// LockFile gives one to every caller, so it keeps nobody out.
class NoLock : public FileLock {};

}  // namespace

// The caller must hold mutex_, which one thread cannot lock twice. The map is sorted, so the first
// match is the lowest in byte order.
std::string MemoryFileSystem::Resolve(const std::string& name) const {
  if (files_.count(name) || directories_.count(name)) return name;
  for (const auto& [stored, data] : files_) {
    if (EqualsIgnoringCase(stored, name)) return stored;
  }
  return name;
}

std::unique_ptr<File> MemoryFileSystem::Open(const std::string& name, OpenMode mode,
                                             OpenOutcome* outcome) {
  std::lock_guard lock(mutex_);
  // The empty name is a standard stream: each opening for reading starts again at byte 0, and
  // *outcome is left untouched.
  if (name.empty()) {
    const bool reading = mode == OpenMode::kRead;
    return std::make_unique<MemoryFile>(reading ? stdin_ : stdout_, DisplayName(name, !reading),
                                        true);
  }
  outcome->path = Resolve(name);
  const std::string& path = outcome->path;
  if (directories_.count(path)) {
    outcome->error = EISDIR;
    return nullptr;
  }
  auto it = files_.find(path);
  if (it == files_.end()) {
    if (mode == OpenMode::kRead || mode == OpenMode::kReadWrite) {
      outcome->error = ENOENT;
      return nullptr;
    }
    outcome->created = !CreatesAnew(mode);
    it = files_.emplace(path, std::make_shared<std::string>()).first;
    journal_.push_back("create " + path);
  } else if (CreatesAnew(mode)) {
    it->second->clear();
  }
  // Looked up by the resolved name, so a date set under another spelling is not found.
  const auto date = dates_.find(path);
  return std::make_unique<MemoryFile>(
      it->second, path, mode == OpenMode::kAppend,
      date == dates_.end() ? std::nullopt : std::optional<CalendarDate>(date->second));
}

void MemoryFileSystem::Rename(const std::string& from, const std::string& to) {
  std::lock_guard lock(mutex_);
  auto it = files_.find(Resolve(from));
  if (it == files_.end()) throw FatalIoError::FromErrno(to, "replace", ENOENT);
  // Keeps the bytes alive once the entry is erased below.
  std::shared_ptr<std::string> data = it->second;
  const std::string target = Resolve(to);
  files_.erase(it);
  // A new object, so a file still open under the old name keeps its old content.
  files_[target] = std::make_shared<std::string>(*data);
  journal_.push_back("rename " + from + " " + target);
}

void MemoryFileSystem::SyncDirectoryOf(const std::string& name) {
  std::lock_guard lock(mutex_);
  journal_.push_back("sync directory of " + Resolve(name));
}

void MemoryFileSystem::Remove(const std::string& name) {
  std::lock_guard lock(mutex_);
  files_.erase(Resolve(name));
}

std::unique_ptr<FileLock> MemoryFileSystem::LockFile(const std::string& name) {
  std::lock_guard lock(mutex_);
  const std::string path = Resolve(name);
  if (files_.emplace(path, std::make_shared<std::string>()).second) {
    journal_.push_back("create " + path);
  }
  journal_.push_back("lock " + path);
  return std::make_unique<NoLock>();
}

bool MemoryFileSystem::ListFiles(const std::string& dir, std::vector<std::string>* names,
                                 int* error) {
  std::lock_guard lock(mutex_);
  const std::string prefix = dir.empty() || dir.back() == '/' ? dir : dir + "/";
  bool found = dir.empty() || directories_.count(dir) != 0;
  for (const auto& [stored, data] : files_) {
    if (stored.size() <= prefix.size() ||
        !EqualsIgnoringCase(std::string_view(stored).substr(0, prefix.size()), prefix)) {
      continue;
    }
    // A file deeper down still proves the directory: with only logs/old/a.log stored, "logs" is
    // found but lists nothing.
    found = true;
    const std::string_view rest = std::string_view(stored).substr(prefix.size());
    // The caller's spelling of the directory goes in front: for "logs", LOGS/a.log is listed as
    // logs/a.log.
    if (rest.find('/') == std::string_view::npos) names->push_back(JoinPath(dir, rest));
  }
  if (!found) *error = ENOENT;
  return found;
}

// Never enters files_, so no name finds it and its bytes go with the handle.
std::unique_ptr<File> MemoryFileSystem::CreateScratch(const std::string& label, int*) {
  return std::make_unique<MemoryFile>(std::make_shared<std::string>(), label, false);
}

void MemoryFileSystem::WriteFile(const std::string& name, std::string content) {
  std::lock_guard lock(mutex_);
  files_[name] = std::make_shared<std::string>(std::move(content));
}

// The lock ends on return, so the pointer holds only until the entry is replaced or removed.
const std::string* MemoryFileSystem::Find(const std::string& name) const {
  std::lock_guard lock(mutex_);
  auto it = files_.find(name);
  return it == files_.end() ? nullptr : it->second.get();
}

// An absent file reads like an empty one; Exists tells them apart.
std::string MemoryFileSystem::Read(const std::string& name) const {
  const std::string* data = Find(name);
  return data ? *data : std::string();
}

std::set<std::string> MemoryFileSystem::Names() const {
  std::lock_guard lock(mutex_);
  std::set<std::string> names;
  for (const auto& [name, data] : files_) names.insert(name);
  return names;
}

}  // namespace lumatrak
