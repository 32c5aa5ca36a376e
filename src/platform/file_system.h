#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"

namespace lumatrak {

// Held while the harvest changes the store, or while a run changes a file
// that others append to; released when destroyed.
class FileLock {
 public:
  virtual ~FileLock() = default;
};

enum class OpenMode {
  kRead,       // an existing file, for reading
  kReadWrite,  // an existing file, for reading and writing
  kCreate,     // created, or emptied when it exists; reading and writing
  kUpdate,     // reading and writing at any position; created empty when missing
  kAppend,     // reading anywhere, every write at the end; created empty when missing
  // As kCreate, for a temporary file that the run renames or removes: should
  // SIGTERM, SIGINT or SIGHUP end the run before that, it is removed.
  kCreateTemporary,
};

// Whether a mode creates the file anew, emptying one that is there.
inline bool CreatesAnew(OpenMode mode) {
  return mode == OpenMode::kCreate || mode == OpenMode::kCreateTemporary;
}

// An open file. Every failure throws FatalIoError naming the file; nothing
// returns an error code. An empty name stands for a standard stream, which
// Close() flushes but never closes.
class File {
 public:
  virtual ~File() = default;

  // Reads up to n bytes at the current position; returns 0 only at the end.
  virtual size_t Read(char* buffer, size_t n) = 0;
  // Writes all n bytes at the current position (at the end in kAppend).
  virtual void Write(const char* data, size_t n) = 0;
  virtual void Seek(uint64_t offset) = 0;
  virtual uint64_t Size() = 0;
  // Cuts the file to `size` bytes.
  virtual void Truncate(uint64_t size) = 0;
  // Forces the written bytes to the disk; standard output too when it is a
  // regular file.
  virtual void Sync() = 0;
  // Closes the file; a file dropped without Close() is closed silently.
  virtual void Close() = 0;

  // The name the file was opened under, as resolved on the disk.
  virtual const std::string& name() const = 0;

  // The local date of the file's last change; nullopt for a standard stream,
  // which has none. Throws FatalIoError.
  virtual std::optional<CalendarDate> ModificationDate() { return std::nullopt; }

  // Waits for an exclusive advisory lock on this open file, held until the
  // returned object goes: runs that append to one file take it around every
  // change, so that none cuts what another has just written. A standard
  // stream, and a file no other process sees, need none. Throws FatalIoError.
  virtual std::unique_ptr<FileLock> Lock() { return std::make_unique<FileLock>(); }
};

// What an open found out, whether it worked or not.
struct OpenOutcome {
  int error = 0;         // the errno value when the open failed
  std::string path;      // the name as resolved: the file used, or the one to create
  bool created = false;  // the file was missing: this open created it, or failed to
};

// The program's one door to files. Names are resolved ignoring ASCII case,
// component by component, so a store written on a DOS disk works as it is.
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Opens `name`; an empty name is standard input (kRead) or standard output
  // (the other modes). Returns nullptr when the file cannot be opened, with
  // the reason in *outcome. Throws FatalIoError only when a file it created
  // cannot be given the owner its directory calls for (see OwnerForNewFile).
  virtual std::unique_ptr<File> Open(const std::string& name, OpenMode mode,
                                     OpenOutcome* outcome) = 0;
  // The same, keeping only the errno value of a failure.
  std::unique_ptr<File> Open(const std::string& name, OpenMode mode, int* error);

  // Replaces `to` by `from` in one step. Throws FatalIoError.
  virtual void Rename(const std::string& from, const std::string& to) = 0;

  // Removes a file if it is there; failures are ignored (used for clean-up).
  virtual void Remove(const std::string& name) = 0;

  // Forces the directory entry of `name` (after a rename or a creation) to
  // the disk. Throws FatalIoError.
  virtual void SyncDirectoryOf(const std::string& name) = 0;

  // The names of the entries of directory `dir` ("" is the current one) that
  // are not directories, each joined to `dir` as given. Returns false and
  // sets *error to an errno value when the directory cannot be read.
  virtual bool ListFiles(const std::string& dir, std::vector<std::string>* names, int* error);

  // A new file for reading and writing that no name reaches and that is gone
  // once closed: room for a copy of standard input that must be read twice.
  // `label` names it in messages. Returns nullptr and sets *error when it
  // cannot be made.
  virtual std::unique_ptr<File> CreateScratch(const std::string& label, int* error);

  // Waits for an exclusive lock on the file `name`, created when missing and
  // left in place: a lock on a file opened for writing works on NFS too.
  // Throws FatalIoError.
  virtual std::unique_ptr<FileLock> LockFile(const std::string& name) = 0;
};

// Opens a file that must be there (or be creatable): throws FatalIoError,
// naming the resolved file and saying "create" when it was missing, instead
// of returning nullptr. *created (when given) learns whether it was created.
std::unique_ptr<File> OpenOrStop(FileSystem& fs, const std::string& name, OpenMode mode,
                                 bool* created = nullptr);

// Opens an input that may be absent: nullptr when no such file exists
// (ENOENT, ENOTDIR); any other failure (a file that cannot be read, a
// directory) throws FatalIoError.
std::unique_ptr<File> OpenIfPresent(FileSystem& fs, const std::string& name);

}  // namespace lumatrak
