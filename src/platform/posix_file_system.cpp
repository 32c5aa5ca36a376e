#include "platform/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "platform/fatal_io_error.h"
#include "platform/name_resolution.h"

namespace lumatrak {
namespace {

class PosixDirectoryReader : public DirectoryReader {
 public:
  bool Exists(const std::string& path) override {
    struct stat st;
    return fstatat(AT_FDCWD, path.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
  }

  std::vector<std::string> Entries(const std::string& dir) override {
    std::vector<std::string> names;
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (d == nullptr) return names;
    while (const dirent* entry = readdir(d)) names.emplace_back(entry->d_name);
    closedir(d);
    return names;
  }
};

class PosixFile : public File {
 public:
  PosixFile(int fd, std::string name, bool standard)
      : fd_(fd), name_(std::move(name)), standard_(standard) {}

  ~PosixFile() override {
    if (!closed_ && !standard_) ::close(fd_);
  }

  size_t Read(char* buffer, size_t n) override {
    for (;;) {
      const ssize_t got = ::read(fd_, buffer, n);
      if (got >= 0) return static_cast<size_t>(got);
      if (errno != EINTR) Fail("read");
    }
  }

  void Write(const char* data, size_t n) override {
    while (n > 0) {
      const ssize_t put = ::write(fd_, data, n);
      if (put < 0) {
        if (errno == EINTR) continue;
        Fail("write");
      }
      data += put;
      n -= static_cast<size_t>(put);
    }
  }

  void Seek(uint64_t offset) override {
    if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) Fail("seek in");
  }

  uint64_t Size() override {
    struct stat st;
    if (::fstat(fd_, &st) != 0) Fail("measure");
    return static_cast<uint64_t>(st.st_size);
  }

  void Truncate(uint64_t size) override {
    if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) Fail("truncate");
  }

  void Sync() override {
    // A pipe, a terminal or /dev/null has nothing to force to a disk.
    if (standard_) return;
    if (::fsync(fd_) != 0 && errno != EINVAL) Fail("sync");
  }

  void Close() override {
    if (closed_ || standard_) {
      closed_ = true;
      return;
    }
    closed_ = true;
    // The descriptor is gone after close() whatever it returns; EINTR is not retried.
    if (::close(fd_) != 0 && errno != EINTR) Fail("close");
  }

  const std::string& name() const override { return name_; }

  std::optional<CalendarDate> ModificationDate() override {
    if (standard_) return std::nullopt;
    struct stat st;
    if (::fstat(fd_, &st) != 0) Fail("measure");
    std::tm local{};
    localtime_r(&st.st_mtime, &local);
    return CalendarDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
  }

 private:
  [[noreturn]] void Fail(const char* operation) {
    throw FatalIoError::FromErrno(name_, operation, errno);
  }

  int fd_;
  std::string name_;
  bool standard_;
  bool closed_ = false;
};

class DirectoryLock : public StoreLock {
 public:
  explicit DirectoryLock(int fd) : fd_(fd) {}
  ~DirectoryLock() override { ::close(fd_); }  // closing releases the lock

 private:
  int fd_;
};

int OpenFlags(OpenMode mode) {
  switch (mode) {
    case OpenMode::kRead:
      return O_RDONLY;
    case OpenMode::kReadWrite:
      return O_RDWR;
    case OpenMode::kCreate:
      return O_RDWR | O_CREAT | O_TRUNC;
    case OpenMode::kAppend:
      return O_RDWR | O_CREAT;
  }
  return O_RDONLY;
}

bool IsDirectoryEntry(int dir_fd, const dirent& entry) {
  if (entry.d_type != DT_UNKNOWN && entry.d_type != DT_LNK) return entry.d_type == DT_DIR;
  // Some file systems do not say; a link counts as what it points to.
  struct stat st;
  return ::fstatat(dir_fd, entry.d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
}

// Where scratch files go: $TMPDIR, else /tmp.
std::string ScratchDirectory() {
  const char* dir = std::getenv("TMPDIR");
  return dir != nullptr && *dir != '\0' ? dir : "/tmp";
}

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

std::string PosixFileSystem::Resolve(const std::string& name) {
  PosixDirectoryReader reader;
  return ResolveName(name, reader);
}

std::unique_ptr<File> PosixFileSystem::Open(const std::string& name, OpenMode mode, int* error) {
  if (name.empty()) {
    const int fd = mode == OpenMode::kRead ? STDIN_FILENO : STDOUT_FILENO;
    return std::make_unique<PosixFile>(fd, DisplayName(name, mode != OpenMode::kRead), true);
  }
  const std::string path = Resolve(name);
  int fd;
  do {
    fd = ::open(path.c_str(), OpenFlags(mode) | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    *error = errno;
    return nullptr;
  }
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    *error = EISDIR;
    return nullptr;
  }
  return std::make_unique<PosixFile>(fd, name, false);
}

bool PosixFileSystem::ListFiles(const std::string& dir, std::vector<std::string>* names,
                                int* error) {
  const std::string path = dir.empty() ? "." : Resolve(dir);
  DIR* d = ::opendir(path.c_str());
  if (d == nullptr) {
    *error = errno;
    return false;
  }
  errno = 0;
  while (const dirent* entry = ::readdir(d)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == ".." || IsDirectoryEntry(::dirfd(d), *entry)) continue;
    names->push_back(dir.empty() ? std::string(name) : JoinPath(dir, name));
    errno = 0;
  }
  const int read_error = errno;
  ::closedir(d);
  if (read_error != 0) {
    *error = read_error;
    return false;
  }
  return true;
}

std::unique_ptr<File> PosixFileSystem::CreateScratch(const std::string& label, int* error) {
  const std::string dir = ScratchDirectory();
  int fd;
  do {
    fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    // A file system without unnamed files: a named one, removed at once.
    std::string name = dir + "/lumatrak-XXXXXX";
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0) ::unlink(name.c_str());
  }
  if (fd < 0) {
    *error = errno;
    return nullptr;
  }
  return std::make_unique<PosixFile>(fd, label, false);
}

void PosixFileSystem::Rename(const std::string& from, const std::string& to) {
  const std::string source = Resolve(from);
  const std::string target = Resolve(to);
  if (::rename(source.c_str(), target.c_str()) != 0) {
    throw FatalIoError::FromErrno(to, "replace", errno);
  }
}

void PosixFileSystem::Remove(const std::string& name) { ::unlink(Resolve(name).c_str()); }

void PosixFileSystem::SyncDirectoryOf(const std::string& name) {
  const std::string dir = DirectoryOf(Resolve(name));
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) throw FatalIoError::FromErrno(dir, "open directory", errno);
  // Some file systems cannot sync a directory; they report EINVAL and need not.
  if (::fsync(fd) != 0 && errno != EINVAL) {
    const int error = errno;
    ::close(fd);
    throw FatalIoError::FromErrno(dir, "sync directory", error);
  }
  ::close(fd);
}

std::unique_ptr<StoreLock> PosixFileSystem::LockStore() {
  const int fd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) throw FatalIoError::FromErrno("current directory", "open", errno);
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    const int error = errno;
    ::close(fd);
    throw FatalIoError::FromErrno("current directory", "lock", error);
  }
  return std::make_unique<DirectoryLock>(fd);
}

}  // namespace lumatrak
