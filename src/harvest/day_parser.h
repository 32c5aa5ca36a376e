#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "harvest/day_parse.h"

namespace lumatrak {

// Parses harvested days on a thread of its own while the log is read on.
// The reading thread opens a day, copies its lines in (Add) and closes it;
// later it waits for the day's records before storing them. Lines are
// parsed in the order they were added, one day after another, by the
// format's own function, into a DayParse that only this thread touches.
class DayParser {
 public:
  using ParseLine = void (*)(std::string_view line, DayParse& day);
  using Ticket = uint64_t;

  DayParser(FileSystem& fs, const std::string& requestLogName) : open_(fs, requestLogName) {
    batch_.bytes = NewBytes();
  }
  // Drops the lines not parsed yet.
  ~DayParser();

  DayParser(const DayParser&) = delete;
  DayParser& operator=(const DayParser&) = delete;

  // Starts the thread unless it runs; false when no thread can be made.
  bool Start();
  // The lines added from now on are of `day`, each parsed by `parse`.
  void Open(const DateTriple& day, ParseLine parse) {
    batch_.first = true;
    batch_.day = day;
    batch_.parse = parse;
  }
  // Copies a line (at most 255 bytes, as the line reader gives them).
  void Add(std::string_view line) {
    if (batch_.size >= kBatchBytes) HandOver();
    // The batch has room for one more line of any length: no check per byte.
    char* const at = batch_.bytes.get() + batch_.size;
    *at = static_cast<char>(line.size());
    std::memcpy(at + 1, line.data(), line.size());
    batch_.size += 1 + line.size();
  }
  // No more lines of the open day follow: it is ended into *out.
  Ticket Close(ParsedDay* out);
  // Waits until the day of `ticket` is ended; throws a failure of the thread.
  void Wait(Ticket ticket);
  // Waits until every line added is parsed, then gives the open day to
  // `day`, which goes on with it. Throws a failure of the thread.
  void TakeOpenDay(DayParse& day);
  // Bytes added and not yet parsed.
  size_t backlog() const { return backlog_.load(std::memory_order_relaxed) + batch_.size; }

 private:
  static constexpr size_t kBatchBytes = size_t{32} << 10;
  static constexpr size_t kMaxQueuedBytes = size_t{1} << 20;
  // A batch holds kBatchBytes and one longest line more.
  static constexpr size_t kBatchCapacity = kBatchBytes + 256;

  struct Batch {
    std::unique_ptr<char[]> bytes;  // each line after a byte of its length
    size_t size = 0;
    bool first = false;  // the day's first batch, of `day`, parsed by `parse`
    DateTriple day;
    ParseLine parse = nullptr;
    ParsedDay* out = nullptr;  // the day's last batch: where it ends
  };

  static std::unique_ptr<char[]> NewBytes() {
    return std::make_unique_for_overwrite<char[]>(kBatchCapacity);
  }
  // Hands the batch being filled over, unless it holds nothing to do.
  void HandOver();
  void Run();
  void Parse(Batch& batch);
  void ThrowFailure() const {
    if (failure_) std::rethrow_exception(failure_);
  }

  // On the parsing thread.
  DayParse open_;
  ParseLine parse_ = nullptr;
  // Filled on the reading thread; apart from what the other thread writes.
  alignas(64) Batch batch_;
  Ticket closed_ = 0;
  alignas(64) std::atomic<size_t> backlog_{0};
  std::mutex mutex_;
  std::condition_variable handed_;  // a batch handed over, or the end
  std::condition_variable parsed_;  // a batch parsed, or a failure
  std::deque<Batch> queue_;
  std::vector<std::unique_ptr<char[]>> spare_;  // emptied batches, kept for their memory
  size_t queuedBytes_ = 0;
  bool busy_ = false;
  bool stopping_ = false;
  Ticket endedDays_ = 0;
  std::exception_ptr failure_;
  std::thread thread_;
};

}  // namespace lumatrak
