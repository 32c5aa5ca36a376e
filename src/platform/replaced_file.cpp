#include "platform/replaced_file.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <random>
#include <utility>

namespace lumatrak {
namespace {

// Large enough that a write costs little per byte, small enough to stay in
// the cache while it is filled.
constexpr size_t kWriteChunk = 256 * 1024;

// A temporary name of this run's own: two runs writing one file at the same
// moment must not write into one temporary, or the name could get a mix of
// both. The process id keeps runs on one host apart; the random part, runs
// in other process namespaces that share the directory.
std::string TemporaryNameFor(const std::string& name) {
  uint32_t random = 0;
  try {
    random = std::random_device()();
  } catch (const std::exception&) {
    // No source of random numbers: the clock's nanoseconds serve.
    random = static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  }
  char tag[32];
  std::snprintf(tag, sizeof tag, ".%08x%08x.tmp", static_cast<unsigned>(getpid()),
                static_cast<unsigned>(random));
  return name + tag;
}

}  // namespace

ReplacedFile::ReplacedFile(FileSystem& fs, const std::string& name, uint64_t syncEvery)
    : fs_(fs),
      name_(name),
      temporary_(name.empty() ? "" : TemporaryNameFor(name)),
      syncEvery_(syncEvery) {
  try {
    file_ = OpenOrStop(fs_, temporary_,
                       temporary_.empty() ? OpenMode::kCreate : OpenMode::kCreateTemporary);
  } catch (...) {
    // A create that failed half-way may have left the file.
    if (!temporary_.empty()) fs_.Remove(temporary_);
    throw;
  }
  chunk_.resize(kWriteChunk);
}

ReplacedFile::~ReplacedFile() {
  if (committed_) return;
  writeBehind_.reset();  // nothing more is written to a file about to go
  file_.reset();         // closed silently
  if (!temporary_.empty()) fs_.Remove(temporary_);
}

void ReplacedFile::Write(std::string_view text) {
  while (!text.empty()) {
    const size_t part = std::min(text.size(), kMaxRoom);
    std::memcpy(Room(part), text.data(), part);
    Added(part);
    text.remove_prefix(part);
  }
}

char* ReplacedFile::Room(size_t n) {
  if (used_ + n > chunk_.size()) Flush();
  return chunk_.data() + used_;
}

void ReplacedFile::Flush() {
  if (used_ == 0) return;
  // A file of more than one chunk is written behind, by a thread of its own.
  if (!writeBehind_) {
    writeBehind_.emplace(*file_, kWriteChunk, temporary_.empty() ? 0 : syncEvery_);
  }
  std::vector<char> next = writeBehind_->Take();
  writeBehind_->Hand(std::exchange(chunk_, std::move(next)), used_);
  used_ = 0;
}

void ReplacedFile::Commit() {
  if (writeBehind_) {
    Flush();
    writeBehind_->Finish();
    writeBehind_.reset();
  } else if (used_ > 0) {
    file_->Write(chunk_.data(), used_);  // all of it in one write: no thread needed
    used_ = 0;
  }
  if (temporary_.empty()) {
    file_->Close();
    committed_ = true;
    return;
  }
  file_->Sync();
  file_->Close();
  fs_.Rename(temporary_, name_);
  committed_ = true;
  fs_.SyncDirectoryOf(name_);
}

}  // namespace lumatrak
