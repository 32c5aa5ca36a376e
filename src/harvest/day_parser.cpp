/*
 * Gathers lines as length-prefixed text in batches, which pipe_ has parsed into open_. Bytes
 * collect in stage_, move to batch_ in 16-byte blocks and leave through HandOver. A batch marked
 * first starts a day, and one with an out pointer ends it; lastCarry_ links closed days, so
 * batches must be parsed in the order handed over.
 */
#include "harvest/day_parser.h"

#include <cstring>
#include <utility>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace lumatrak {

DayParser::DayParser(FileSystem& fs, const std::string& requestLogName)
    : open_(fs, requestLogName),
      batch_(NewBatch()),
      pipe_([this](Batch& batch) { Parse(batch); }, &NewBatch, kBatches) {}

DayParser::Batch DayParser::NewBatch() {
  Batch batch;
  batch.bytes = std::make_unique_for_overwrite<char[]>(kBatchCapacity);
  return batch;
}

void DayParser::Stream() {
  // With 37 bytes staged, 32 are moved and 5 slide to the front of stage_.
  const size_t whole = staged_ & ~size_t{15};
  char* const to = batch_.bytes.get() + batch_.size;
#ifdef __SSE2__
  // The batch's memory is 16-byte aligned, and its size a multiple of 16
  // until it is handed over.
  for (size_t i = 0; i < whole; i += 16) {
    _mm_stream_si128(reinterpret_cast<__m128i*>(to + i),
                     _mm_load_si128(reinterpret_cast<const __m128i*>(stage_ + i)));
  }
#else
  std::memcpy(to, stage_, whole);
#endif
  batch_.size += whole;
  std::memmove(stage_, stage_ + whole, staged_ - whole);
  staged_ -= whole;
  if (batch_.size >= kBatchBytes) HandOver();
}

DayParser::Ticket DayParser::HandOver() {
  std::memcpy(batch_.bytes.get() + batch_.size, stage_, staged_);
  batch_.size += staged_;
  staged_ = 0;
#ifdef __SSE2__
  _mm_sfence();  // the streamed writes are seen before the batch is
#endif
  Batch next = pipe_.Take();
  next.size = 0;
  next.first = false;
  next.out = nullptr;
  handed_ = pipe_.Hand(std::exchange(batch_, std::move(next)));
  return handed_;
}

DayParser::Ticket DayParser::Close(ParsedDay* out) {
  batch_.out = out;
  return HandOver();
}

void DayParser::TakeOpenDay(DayParse& day) {
  // A batch without bytes still goes when marked first, or Parse would not start its day.
  if (batch_.size + staged_ != 0 || batch_.first) HandOver();
  pipe_.WaitThrough(handed_);
  open_.Swap(day);
}

void DayParser::Parse(Batch& batch) {
  if (batch.first) {
    open_.Start(batch.day, batch.carry.known ? batch.carry : Carry{true, lastCarry_});
    parse_ = batch.parse;
  }
  const char* at = batch.bytes.get();
  const char* const end = at + batch.size;
  while (at < end) {
    // A first byte equal to kLongLength has a second one added to it, so a line holds at most
    // kLongLength + 255 characters.
    size_t length = static_cast<unsigned char>(*at++);
    if (length == kLongLength) length += static_cast<unsigned char>(*at++);
    parse_(std::string_view(at, length), open_);
    at += length;
  }
  if (batch.out != nullptr) {
    // Read before EndInto, which clears the tally that CarryOut looks at.
    lastCarry_ = open_.CarryOut().address;
    open_.EndInto(*batch.out);
  }
}

}  // namespace lumatrak
