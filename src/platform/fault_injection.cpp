/*
 * Wraps a file system so that one planned call fails, or a pause runs, at a chosen operation.
 * Plans are parsed from text; files opened or created through the wrapper come back as a
 * FaultInjectingFile, whose checked calls go through MaybePause and Count before the real file is
 * touched. Count numbers the calls of each operation across all files and threads and decides when
 * the fault fires. While a DeferredFileOps scope is current on a thread, most checks are recorded
 * instead and counted later, in the order recorded.
 */
#include "platform/fault_injection.h"

#include "platform/fatal_io_error.h"

namespace lumatrak {
namespace {

// Indexed by the FileOp value, so the order must match the enumerators; the same words are the
// ones plans are written with.
constexpr std::array<const char*, kFileOpCount> kOpNames = {"open", "create", "read",   "write",
                                                            "seek", "fsync",  "rename", "close"};

class FaultInjectingFile : public File {
 public:
  FaultInjectingFile(std::unique_ptr<File> base, FaultInjectingFileSystem& fs)
      : base_(std::move(base)), fs_(fs) {}

  size_t Read(char* buffer, size_t n) override {
    Check(FileOp::kRead, "read", name());
    return base_->Read(buffer, n);
  }

  // A failing write still puts the first half down, 50 bytes of 100, so callers meet a torn write
  // and not a clean refusal. Writes are counted at once, even under a deferring scope.
  void Write(const char* data, size_t n) override {
    fs_.MaybePause(FileOp::kWrite, name());
    if (const int error = fs_.Count(FileOp::kWrite)) {
      base_->Write(data, n / 2);
      throw FatalIoError::FromErrno(name(), "write", error);
    }
    base_->Write(data, n);
  }

  void Seek(uint64_t offset) override {
    Check(FileOp::kSeek, "seek in");
    base_->Seek(offset);
  }

  // Measuring has no operation of its own: it advances the same count as Seek, which matters when
  // choosing k for a seek fault.
  uint64_t Size() override {
    Check(FileOp::kSeek, "measure");
    return base_->Size();
  }

  void Truncate(uint64_t size) override {
    Check(FileOp::kWrite, "truncate");
    base_->Truncate(size);
  }

  void Sync() override {
    Check(FileOp::kSync, "sync");
    base_->Sync();
  }

  void Close() override {
    fs_.MaybePause(FileOp::kClose, name());
    const int error = fs_.Count(FileOp::kClose);
    // The real file is closed even when the fault is due, so an injected failure does not leave it
    // open.
    base_->Close();
    if (error) throw FatalIoError::FromErrno(name(), "close", error);
  }

  const std::string& name() const override { return base_->name(); }

  std::optional<CalendarDate> ModificationDate() override {
    Check(FileOp::kSeek, "measure");
    return base_->ModificationDate();
  }

  // Taken as it is, like the store's lock.
  std::unique_ptr<FileLock> Lock() override { return base_->Lock(); }

 private:
  // The pause happens at once even when counting is deferred. A deferred check never throws here,
  // so the real operation goes ahead and its fault surfaces in DeferredFileOps::Count. Only Read
  // passes `cut`, the name of the file a cut plan may truncate.
  void Check(FileOp op, const char* what, const std::string& cut = std::string()) {
    fs_.MaybePause(op, name());
    if (DeferredFileOps* deferred = DeferredFileOps::Current()) {
      deferred->Record(fs_, op, name(), what);
      return;
    }
    if (const int error = fs_.Count(op, cut)) throw FatalIoError::FromErrno(name(), what, error);
  }

  std::unique_ptr<File> base_;
  FaultInjectingFileSystem& fs_;
};

thread_local DeferredFileOps* currentDeferred = nullptr;

}  // namespace

DeferredFileOps::Scope::Scope(DeferredFileOps& ops) { currentDeferred = &ops; }

// Clears the pointer and does not restore an earlier one, so a thread holds one scope at a time.
DeferredFileOps::Scope::~Scope() { currentDeferred = nullptr; }

DeferredFileOps* DeferredFileOps::Current() { return currentDeferred; }

void DeferredFileOps::Count() {
  // Moved out first, so the list is empty even if a fault throws midway; operations after the
  // failing one are then never counted.
  std::vector<Op> ops = std::move(ops_);
  ops_.clear();
  for (const Op& op : ops) {
    if (const int error = op.fs->Count(op.op, op.op == FileOp::kRead ? op.file : std::string())) {
      throw FatalIoError::FromErrno(op.file, op.what, error);
    }
  }
}

const char* FileOpName(FileOp op) { return kOpNames[static_cast<int>(op)]; }

std::optional<FileOp> FileOpFromName(const std::string& name) {
  for (int i = 0; i < kFileOpCount; ++i) {
    if (name == kOpNames[i]) return static_cast<FileOp>(i);
  }
  return std::nullopt;
}

namespace {

// "op:k:rest": the operation, its call counted from 1, and what follows.
struct OpCall {
  FileOp op;
  long k;
  std::string rest;
};

// Only the first two colons split: "read:3:cut:a.gz" gives read, 3 and "cut:a.gz".
std::optional<OpCall> ParseOpCall(const std::string& text) {
  const size_t first = text.find(':');
  const size_t second = first == std::string::npos ? first : text.find(':', first + 1);
  if (second == std::string::npos) return std::nullopt;
  const std::optional<FileOp> op = FileOpFromName(text.substr(0, first));
  if (!op) return std::nullopt;
  try {
    size_t used = 0;
    const std::string k_text = text.substr(first + 1, second - first - 1);
    const long k = std::stol(k_text, &used);
    // stol stops at the first non-digit, so "3x" is refused by comparing the length used; text
    // without a number, or out of range, throws and is caught below.
    if (used != k_text.size() || k < 1) return std::nullopt;
    return OpCall{*op, k, text.substr(second + 1)};
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace

// "write:2:28" fails the second write with error 28; "read:3:cut" empties the file at the third
// read, and "read:3:cut:a.gz" at the third read of a file named a.gz.
std::optional<FaultPlan> ParseFaultPlan(const std::string& text) {
  const std::optional<OpCall> call = ParseOpCall(text);
  if (!call) return std::nullopt;
  if (call->op == FileOp::kRead && call->rest == "cut")
    return FaultPlan{call->op, call->k, kCutFile, ""};
  if (call->op == FileOp::kRead && call->rest.starts_with("cut:") && call->rest.size() > 4) {
    return FaultPlan{call->op, call->k, kCutFile, call->rest.substr(4)};
  }
  try {
    size_t used = 0;
    const int error = std::stoi(call->rest, &used);
    if (used != call->rest.size() || error < 1 || error > 255) return std::nullopt;
    return FaultPlan{call->op, call->k, error, ""};
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

int FaultInjectingFileSystem::Count(FileOp op, const std::string& file) {
  // Each call gets a number of its own, also when threads call at once, so
  // exactly one call is the k-th.
  long call = calls_[static_cast<int>(op)].fetch_add(1) + 1;
  if (plan_ && !plan_->only.empty()) {
    const size_t slash = file.rfind('/');
    const std::string last = slash == std::string::npos ? file : file.substr(slash + 1);
    // With a named file, calls on others never fire, and k counts that file's reads alone.
    if (op != plan_->op || last != plan_->only) return 0;
    call = onlyCalls_.fetch_add(1) + 1;
  }
  if (!plan_ || fired_ || plan_->op != op || plan_->k != call) return 0;
  // A plan fires once; later calls go through untouched.
  fired_ = true;
  if (plan_->error != kCutFile) return plan_->error;
  // A cut raises no error: the file is emptied through the base file system, which keeps this open
  // out of the counts, and 0 is returned so the caller carries on.
  if (!file.empty()) {
    int error = 0;
    if (std::unique_ptr<File> cut = base_.Open(file, OpenMode::kReadWrite, &error)) {
      cut->Truncate(0);
      cut->Close();
    }
  }
  return 0;
}

std::optional<PausePlan> ParsePausePlan(const std::string& text) {
  const std::optional<OpCall> call = ParseOpCall(text);
  if (!call || call->rest.empty()) return std::nullopt;
  return PausePlan{call->op, call->k, call->rest};
}

void FaultInjectingFileSystem::MaybePause(FileOp op, const std::string& file) {
  if (!pausePlan_ || pausePlan_->op != op) return;
  const size_t slash = file.rfind('/');
  const std::string_view last = slash == std::string::npos
                                    ? std::string_view(file)
                                    : std::string_view(file).substr(slash + 1);
  if (last.substr(0, pausePlan_->prefix.size()) != pausePlan_->prefix) return;
  // The counter moves only for calls matching both operation and name prefix, and equals k once,
  // so the pause runs once, on the calling thread.
  if (pauseCalls_.fetch_add(1) + 1 == pausePlan_->k) pause_();
}

std::unique_ptr<File> FaultInjectingFileSystem::Open(const std::string& name, OpenMode mode,
                                                     OpenOutcome* outcome) {
  // An open that makes a new file counts as "create", any other as "open". An injected failure
  // returns before the base is called, so no file is made.
  const FileOp op = CreatesAnew(mode) ? FileOp::kCreate : FileOp::kOpen;
  if (const int injected = Count(op)) {
    outcome->error = injected;
    return nullptr;
  }
  std::unique_ptr<File> file = base_.Open(name, mode, outcome);
  if (!file) return nullptr;
  return std::make_unique<FaultInjectingFile>(std::move(file), *this);
}

bool FaultInjectingFileSystem::ListFiles(const std::string& dir, std::vector<std::string>* names,
                                         int* error) {
  // Listing a directory shares the count of "open".
  if (const int injected = Count(FileOp::kOpen)) {
    *error = injected;
    return false;
  }
  return base_.ListFiles(dir, names, error);
}

std::unique_ptr<File> FaultInjectingFileSystem::CreateScratch(const std::string& label,
                                                              int* error) {
  if (const int injected = Count(FileOp::kCreate)) {
    *error = injected;
    return nullptr;
  }
  std::unique_ptr<File> file = base_.CreateScratch(label, error);
  if (!file) return nullptr;
  return std::make_unique<FaultInjectingFile>(std::move(file), *this);
}

void FaultInjectingFileSystem::Rename(const std::string& from, const std::string& to) {
  // The error names the target, and the rename is not attempted, so both files stay as they were.
  if (const int error = Count(FileOp::kRename)) throw FatalIoError::FromErrno(to, "replace", error);
  base_.Rename(from, to);
}

void FaultInjectingFileSystem::SyncDirectoryOf(const std::string& name) {
  if (const int error = Count(FileOp::kSync)) {
    throw FatalIoError::FromErrno(name, "sync directory of", error);
  }
  base_.SyncDirectoryOf(name);
}

}  // namespace lumatrak
