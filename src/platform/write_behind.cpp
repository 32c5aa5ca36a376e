#include "platform/write_behind.h"

#include <utility>

namespace lumatrak {

WriteBehind::WriteBehind(File& file, size_t bufferSize, uint64_t syncEvery)
    : file_(file),
      syncEvery_(syncEvery),
      pipe_([this](Chunk& chunk) { Write(chunk); },
            [bufferSize] {
              return Chunk{std::vector<char>(bufferSize), 0};
            },
            kBuffers) {}

void WriteBehind::Finish() {
  pipe_.Finish();
  // The thread is idle now: its sync requests are the caller's to wait for.
  if (syncBehind_) syncBehind_->Finish();
}

void WriteBehind::Write(const Chunk& chunk) {
  file_.Write(chunk.bytes.data(), chunk.used);
  if (syncEvery_ == 0) return;
  unsynced_ += chunk.used;
  if (unsynced_ < syncEvery_) return;
  unsynced_ = 0;
  if (!syncBehind_) syncBehind_.emplace(file_);
  syncBehind_->Request();
}

}  // namespace lumatrak
