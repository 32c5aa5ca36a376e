#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_system.h"

namespace lumatrak {

// The file operations a fault can be injected into.
enum class FileOp { kOpen, kCreate, kRead, kWrite, kSeek, kSync, kRename, kClose };
inline constexpr int kFileOpCount = 8;

const char* FileOpName(FileOp op);
std::optional<FileOp> FileOpFromName(const std::string& name);

// Make the k-th call (counted from 1) of `op` fail with `error`; or, for a
// read with kCutFile, find the file read cut to nothing (as logrotate's
// copytruncate leaves a log): the read goes on, from then on without bytes.
// With `only`, the calls counted are the reads of the file of that name:
// the store's own reads on another thread then cannot take the k-th place.
inline constexpr int kCutFile = -1;
struct FaultPlan {
  FaultPlan(FileOp op_, long k_, int error_, std::string only_ = std::string())
      : op(op_), k(k_), error(error_), only(std::move(only_)) {}
  FileOp op;
  long k;
  int error;
  std::string only;  // a cut's file name (its last part); "" for any file
};

// Parses "op:k:errno", e.g. "write:3:28", "read:k:cut" or "read:k:cut:NAME";
// nullopt when it does not read.
std::optional<FaultPlan> ParseFaultPlan(const std::string& text);

// Make the k-th call (counted from 1) of `op` on a file whose name (its last
// part) starts with `prefix` wait for a test to act, before it is made.
struct PausePlan {
  FileOp op;
  long k;
  std::string prefix;
};

// Parses "op:k:prefix", e.g. "write:2:x.csv."; nullopt when it does not read.
std::optional<PausePlan> ParsePausePlan(const std::string& text);

class FaultInjectingFileSystem;

// The operations a thread that reads ahead of the program makes on its
// behalf: while a Scope is alive on that thread, a fault layer records its
// operations here instead of counting them, and the program counts them
// when it takes their result. Counted in the program's order, every
// operation gets the same number in every run, however the threads run.
class DeferredFileOps {
 public:
  class Scope {
   public:
    explicit Scope(DeferredFileOps& ops);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
  };

  // Where the calling thread's operations are recorded; nullptr outside a Scope.
  static DeferredFileOps* Current();

  void Record(FaultInjectingFileSystem& fs, FileOp op, const std::string& file, const char* what) {
    ops_.push_back({&fs, op, file, what});
  }
  // Counts the recorded operations in order and forgets them; throws the
  // FatalIoError of the one the fault is injected into, and forgets the rest.
  void Count();

 private:
  struct Op {
    FaultInjectingFileSystem* fs;
    FileOp op;
    std::string file;
    const char* what;
  };
  std::vector<Op> ops_;
};

// Wraps a file system, counts every operation and, when armed, makes one
// call fail. Opening and creating fail by returning no file; the others
// throw as the real ones do. A failing write first writes half its bytes,
// as a full disk may; a failing close still closes.
class FaultInjectingFileSystem : public FileSystem {
 public:
  explicit FaultInjectingFileSystem(FileSystem& base) : base_(base) {}

  void Arm(const FaultPlan& plan) { plan_ = plan; }
  // Calls `pause` on the thread of the call the plan names, before that call.
  void ArmPause(const PausePlan& plan, std::function<void()> pause) {
    pausePlan_ = plan;
    pause_ = std::move(pause);
  }
  bool fired() const { return fired_; }
  long Calls(FileOp op) const { return calls_[static_cast<int>(op)].load(); }

  using FileSystem::Open;
  std::unique_ptr<File> Open(const std::string& name, OpenMode mode, OpenOutcome* outcome) override;
  void Rename(const std::string& from, const std::string& to) override;
  void Remove(const std::string& name) override { base_.Remove(name); }
  void SyncDirectoryOf(const std::string& name) override;
  // Listing a directory counts as opening it; a scratch file as creating one.
  bool ListFiles(const std::string& dir, std::vector<std::string>* names, int* error) override;
  std::unique_ptr<File> CreateScratch(const std::string& label, int* error) override;
  // The lock is taken as it is: its failures are not part of the sweep.
  std::unique_ptr<FileLock> LockFile(const std::string& name) override {
    return base_.LockFile(name);
  }

  // Counts a call of `op`; returns the errno to fail it with, or 0. A cut
  // planned for this call is made here, on `file`, and 0 returned.
  int Count(FileOp op, const std::string& file = std::string());
  // Pauses a call of `op` on `file` when the pause plan names it.
  void MaybePause(FileOp op, const std::string& file);

 private:
  FileSystem& base_;
  std::optional<FaultPlan> plan_;
  std::optional<PausePlan> pausePlan_;
  std::function<void()> pause_;
  std::atomic<long> pauseCalls_ = 0;
  // Outputs are written, and reports merged, by more than one thread.
  std::atomic<bool> fired_ = false;
  std::array<std::atomic<long>, kFileOpCount> calls_{};
  std::atomic<long> onlyCalls_ = 0;  // the reads of the plan's `only` file
};

}  // namespace lumatrak
