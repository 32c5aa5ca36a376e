/*
 * Passes a ring of slots between a reading thread and the caller. Run fills the slots in order and
 * Next takes them in the same order; a slot's contents are touched unlocked, by the thread until
 * ready is set and by the caller after that. freeSlots_ keeps Run from filling a slot the caller
 * still holds.
 */
#include "platform/read_ahead.h"

#include <algorithm>

namespace lumatrak {

ReadAhead::ReadAhead(File& file, size_t chunkSize, int chunks)
    : file_(file),
      chunkSize_(std::max<size_t>(chunkSize, 1)),
      slots_(static_cast<size_t>(std::max(chunks, 3))),
      freeSlots_(slots_.size()) {
  for (Slot& slot : slots_) slot.bytes.reset(new char[kRoom + chunkSize_]);
  thread_ = std::thread([this] { Run(); });
}

ReadAhead::~ReadAhead() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  freed_.notify_one();
  thread_.join();
}

ReadAhead::Chunk ReadAhead::Next() {
  if (ended_) return {nullptr, 0};
  const size_t count = slots_.size();
  std::unique_lock lock(mutex_);
  if (held_ == 2) {
    // Gives back the older of the two held slots. With 3 slots and taken_ 0, slots 1 and 2 are
    // held and (0 + 3 - 2) % 3 = 1 goes back; adding count keeps the unsigned subtraction from
    // wrapping.
    slots_[(taken_ + count - 2) % count].ready = false;
    ++freeSlots_;
    --held_;
    freed_.notify_one();
  }
  Slot& slot = slots_[taken_];
  read_.wait(lock, [&slot] { return slot.ready; });
  lock.unlock();
  taken_ = (taken_ + 1) % count;
  ++held_;
  // Run returns after such a slot, so a later call that waited for another would never wake.
  if (slot.failure || slot.size == 0) ended_ = true;
  try {
    slot.ops.Count();
  } catch (...) {
    ended_ = true;
    throw;
  }
  if (slot.failure) std::rethrow_exception(slot.failure);
  return {slot.bytes.get() + kRoom, slot.size};
}

// Reads until the end of the file or a failure, whichever comes first: after
// either there is nothing more to read.
void ReadAhead::Run() {
  for (size_t fill = 0;; fill = (fill + 1) % slots_.size()) {
    {
      std::unique_lock lock(mutex_);
      freed_.wait(lock, [this] { return freeSlots_ > 0 || stopping_; });
      if (stopping_) return;
      --freeSlots_;
    }
    Slot& slot = slots_[fill];
    {
      const DeferredFileOps::Scope deferring(slot.ops);
      try {
        slot.size = file_.Read(slot.bytes.get() + kRoom, chunkSize_);
      } catch (...) {
        slot.failure = std::current_exception();
      }
    }
    const bool last = slot.failure || slot.size == 0;
    {
      std::lock_guard lock(mutex_);
      slot.ready = true;
    }
    read_.notify_one();
    if (last) return;
  }
}

}  // namespace lumatrak
