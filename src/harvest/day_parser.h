#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "harvest/day_parse.h"
#include "platform/batch_pipe.h"
#include "platform/line_reader.h"

namespace lumatrak {

// Parses harvested days on a thread of its own while the log is read on.
// The reading thread opens a day, copies its lines in (Add) and closes it;
// later it waits for the day's records before storing them. Lines are
// parsed in the order they were added, one day after another, by the
// format's own function, into a DayParse that only that thread touches.
// At most kBatches batches of lines are under way: memory stays the same
// however long a day is.
class DayParser {
 public:
  using ParseLine = void (*)(std::string_view line, DayParse& day);
  using Ticket = uint64_t;

  // Starts the thread; throws std::system_error when it cannot.
  DayParser(FileSystem& fs, const std::string& requestLogName);

  DayParser(const DayParser&) = delete;
  DayParser& operator=(const DayParser&) = delete;

  // The lines added from now on are of `day`, each parsed by `parse`; the
  // day carries `carry` in (an unknown one: what the day before it here
  // left).
  void Open(const DateTriple& day, ParseLine parse, const Carry& carry = Carry()) {
    batch_.first = true;
    batch_.day = day;
    batch_.parse = parse;
    batch_.carry = carry;
  }
  // Copies a line (at most kMaxLine bytes, as a log's reader gives them).
  void Add(std::string_view line) {
    if (staged_ + 2 + kMaxLine > kStageBytes) Stream();
    // The stage has room for one more line of any length: no check per byte.
    char* const at = stage_ + staged_;
    const size_t size = line.size();
    if (size < kLongLength) [[likely]] {
      *at = static_cast<char>(size);
      std::memcpy(at + 1, line.data(), size);
      staged_ += 1 + size;
    } else {
      // A long binkd line: kLongLength, then the rest of its length.
      at[0] = static_cast<char>(kLongLength);
      at[1] = static_cast<char>(size - kLongLength);
      std::memcpy(at + 2, line.data(), size);
      staged_ += 2 + size;
    }
  }
  // No more lines of the open day follow: it is ended into *out.
  Ticket Close(ParsedDay* out);
  // Waits until the day of `ticket` is ended; throws a failure of the thread.
  void Wait(Ticket ticket) { pipe_.WaitThrough(ticket); }
  // Waits until every line added is parsed, then gives the open day to
  // `day`, which goes on with it. Throws a failure of the thread.
  void TakeOpenDay(DayParse& day);
  // Waits until every day closed here is parsed; what the last of them
  // leaves to the next day (see DayParse::CarryOut). Throws a failure of
  // the thread.
  std::optional<NodeAddress> CarryAfterClosedDays() {
    pipe_.WaitThrough(handed_);
    return lastCarry_;
  }
  // Whether the thread has at most a batch left to parse.
  bool NearlyIdle() {
    return batch_.size + staged_ == 0 ? pipe_.Pending() <= 1 : pipe_.Pending() == 0;
  }

 private:
  static constexpr size_t kMaxLine = LineReader::kMaxHeadAndTail;
  static constexpr size_t kLongLength = 255;
  static_assert(kMaxLine - kLongLength <= 255);
  static constexpr size_t kBatchBytes = size_t{32} << 10;
  static constexpr size_t kStageBytes = size_t{4} << 10;
  // A batch holds kBatchBytes and a stage more.
  static constexpr size_t kBatchCapacity = kBatchBytes + kStageBytes;
  static constexpr int kBatches = 8;

  struct Batch {
    std::unique_ptr<char[]> bytes;  // each line after a byte of its length
    size_t size = 0;
    bool first = false;  // the day's first batch, of `day`, parsed by `parse`
    DateTriple day;
    ParseLine parse = nullptr;
    Carry carry;
    ParsedDay* out = nullptr;  // the day's last batch: where it ends
  };

  static Batch NewBatch();
  // Moves the stage's whole blocks of 16 bytes to the batch, handing the
  // batch over once it holds kBatchBytes.
  void Stream();
  // Hands the batch being filled (and what is staged) over and takes an
  // empty one.
  Ticket HandOver();
  void Parse(Batch& batch);

  // On the parsing thread.
  DayParse open_;
  ParseLine parse_ = nullptr;
  std::optional<NodeAddress> lastCarry_;  // what the last day parsed here left
  // Lines are gathered in a small stage that stays in this processor's
  // cache, and moved to the batch in writes that bypass the cache: the
  // batch's memory was last read by the other processor, and writing it
  // through the cache would fetch every line of it back first.
  alignas(64) char stage_[kStageBytes];
  size_t staged_ = 0;
  Batch batch_;  // being filled, on the reading thread
  Ticket handed_ = 0;
  BatchPipe<Batch> pipe_;  // last: its thread uses the rest
};

}  // namespace lumatrak
