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
#include "platform/new_file_owner.h"
#include "platform/termination_signals.h"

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

  bool IsDirectory(const std::string& path) override {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  }
};

int OpenRetrying(const std::string& path, int flags) {
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Opens a file that is created when missing, learning whether this call
// created it: the directory entry of a new file must be synced before an
// index that depends on the file is saved.
int OpenOrCreate(const std::string& path, int flags, bool* created) {
  for (int attempt = 0;; ++attempt) {
    int fd = OpenRetrying(path, flags);
    if (fd >= 0 || errno != ENOENT) return fd;
    *created = true;
    fd = OpenRetrying(path, flags | O_CREAT | O_EXCL);
    // EEXIST: another process made it meanwhile; open it as it is.
    if (fd >= 0 || errno != EEXIST || attempt == 3) return fd;
    *created = false;
  }
}

// Creates a file, or empties the one that is there, learning which it did.
int CreateOrEmpty(const std::string& path, bool* created) {
  const int fd = OpenOrCreate(path, O_RDWR | O_TRUNC, created);
  if (fd >= 0 || errno != EEXIST) return fd;
  // A link to a missing file: create what it points to, as a plain create would.
  *created = false;
  return OpenRetrying(path, O_RDWR | O_CREAT | O_TRUNC);
}

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Gives a file this run has just created the owner its directory calls for
// (see OwnerForNewFile). On failure closes `fd` and throws FatalIoError.
void GiveNewFileItsOwner(int fd, const std::string& path) {
  const std::string dir = DirectoryOf(path);
  struct stat st;
  int error = 0;
  if (::stat(dir.c_str(), &st) != 0) {
    error = errno;
  } else if (const auto owner = OwnerForNewFile(::geteuid(), {st.st_uid, st.st_gid})) {
    if (::fchown(fd, owner->uid, owner->gid) == 0) return;
    error = errno;
  } else {
    return;
  }
  ::close(fd);
  throw FatalIoError::FromErrno(path, "set the owner of", error);
}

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
    if (standard_) {
      // Standard output redirected to a file (-F >> freq.txt) is forced to
      // the disk like any file; a pipe, a terminal or /dev/null is not.
      struct stat st;
      if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) return;
    }
    // Some files cannot be synced; they report EINVAL and need not be.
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

  std::unique_ptr<FileLock> Lock() override;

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

class PosixFileLock : public FileLock {
 public:
  explicit PosixFileLock(int fd) : fd_(fd) {}
  ~PosixFileLock() override { ::close(fd_); }  // closing releases the lock

 private:
  int fd_;
};

// A lock on a file that stays open after it: released, not closed.
class HeldFileLock : public FileLock {
 public:
  explicit HeldFileLock(int fd) : fd_(fd) {}
  ~HeldFileLock() override { ::flock(fd_, LOCK_UN); }

 private:
  int fd_;
};

std::unique_ptr<FileLock> PosixFile::Lock() {
  if (standard_) return std::make_unique<FileLock>();
  while (::flock(fd_, LOCK_EX) != 0) {
    if (errno != EINTR) Fail("lock");
  }
  return std::make_unique<HeldFileLock>(fd_);
}

// The flags of a mode, apart from creating a missing file.
int OpenFlags(OpenMode mode) {
  switch (mode) {
    case OpenMode::kRead:
      return O_RDONLY;
    case OpenMode::kReadWrite:
    case OpenMode::kUpdate:
      return O_RDWR;
    case OpenMode::kCreate:
    case OpenMode::kCreateTemporary:
      return O_RDWR | O_CREAT | O_TRUNC;
    case OpenMode::kAppend:
      return O_RDWR | O_APPEND;
  }
  return O_RDONLY;
}

bool CreatesWhenMissing(OpenMode mode) {
  return mode == OpenMode::kUpdate || mode == OpenMode::kAppend;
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

}  // namespace

std::string PosixFileSystem::Resolve(const std::string& name) {
  PosixDirectoryReader reader;
  return ResolveName(name, reader);
}

std::unique_ptr<File> PosixFileSystem::Open(const std::string& name, OpenMode mode,
                                            OpenOutcome* outcome) {
  if (name.empty()) {
    const int fd = mode == OpenMode::kRead ? STDIN_FILENO : STDOUT_FILENO;
    return std::make_unique<PosixFile>(fd, DisplayName(name, mode != OpenMode::kRead), true);
  }
  outcome->path = Resolve(name);
  const std::string& path = outcome->path;
  // A temporary file is made and listed for removal in one step (see
  // TemporaryFiles).
  std::unique_lock<std::mutex> temporaries;
  if (mode == OpenMode::kCreateTemporary) temporaries = TemporaryFiles::Guard();
  bool made = false;
  int fd;
  if (CreatesWhenMissing(mode)) {
    fd = OpenOrCreate(path, OpenFlags(mode), &outcome->created);
    made = outcome->created;
  } else if (CreatesAnew(mode)) {
    fd = CreateOrEmpty(path, &made);
  } else {
    fd = OpenRetrying(path, OpenFlags(mode));
  }
  if (fd < 0) {
    outcome->error = errno;
    return nullptr;
  }
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    outcome->error = EISDIR;
    return nullptr;
  }
  if (made) GiveNewFileItsOwner(fd, path);
  if (mode == OpenMode::kCreateTemporary) TemporaryFiles::Add(path);
  return std::make_unique<PosixFile>(fd, path, false);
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
  const std::unique_lock<std::mutex> temporaries = TemporaryFiles::Guard();
  if (::rename(source.c_str(), target.c_str()) != 0) {
    throw FatalIoError::FromErrno(target, "replace", errno);
  }
  TemporaryFiles::Drop(source);
}

void PosixFileSystem::Remove(const std::string& name) {
  const std::string path = Resolve(name);
  const std::unique_lock<std::mutex> temporaries = TemporaryFiles::Guard();
  ::unlink(path.c_str());
  TemporaryFiles::Drop(path);
}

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

std::unique_ptr<FileLock> PosixFileSystem::LockFile(const std::string& name) {
  const std::string path = Resolve(name);
  bool created = false;
  const int fd = OpenOrCreate(path, O_RDWR, &created);
  if (fd < 0) throw FatalIoError::FromErrno(path, created ? "create" : "open", errno);
  if (created) GiveNewFileItsOwner(fd, path);
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    const int error = errno;
    ::close(fd);
    throw FatalIoError::FromErrno(path, "lock", error);
  }
  return std::make_unique<PosixFileLock>(fd);
}

}  // namespace lumatrak
