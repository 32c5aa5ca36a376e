#include "platform/replaced_file.h"

#include <cstring>

namespace lumatrak {
namespace {

// Large enough that a write costs little per byte, small enough to stay in
// the cache while it is filled.
constexpr size_t kWriteChunk = 128 * 1024;

}  // namespace

ReplacedFile::ReplacedFile(FileSystem& fs, const std::string& name)
    : fs_(fs), name_(name), temporary_(name.empty() ? "" : name + ".tmp") {
  try {
    file_ = OpenOrStop(fs_, temporary_, OpenMode::kCreate);
  } catch (...) {
    // A create that failed half-way may have left the file.
    if (!temporary_.empty()) fs_.Remove(temporary_);
    throw;
  }
  chunk_.resize(kWriteChunk);
}

ReplacedFile::~ReplacedFile() {
  if (committed_) return;
  file_.reset();  // closed silently
  if (!temporary_.empty()) fs_.Remove(temporary_);
}

void ReplacedFile::Write(std::string_view text) {
  if (text.size() > kMaxRoom) {
    Flush();
    file_->Write(text.data(), text.size());  // large enough already: no copy
    return;
  }
  std::memcpy(Room(text.size()), text.data(), text.size());
  Added(text.size());
}

char* ReplacedFile::Room(size_t n) {
  if (used_ + n > chunk_.size()) Flush();
  return chunk_.data() + used_;
}

void ReplacedFile::Flush() {
  if (used_ == 0) return;
  file_->Write(chunk_.data(), used_);
  used_ = 0;
}

void ReplacedFile::Commit() {
  Flush();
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
