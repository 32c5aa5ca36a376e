#include "harvest/day_parser.h"

#include <system_error>
#include <utility>

namespace lumatrak {

DayParser::~DayParser() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  handed_.notify_one();
  thread_.join();
}

bool DayParser::Start() {
  if (thread_.joinable()) return true;
  try {
    thread_ = std::thread([this] { Run(); });
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void DayParser::HandOver() {
  if (batch_.size == 0 && !batch_.first && batch_.out == nullptr) return;
  const size_t bytes = batch_.size;
  std::unique_lock lock(mutex_);
  ThrowFailure();
  // One batch is always taken, so a long day streams through.
  parsed_.wait(lock, [this] { return queuedBytes_ < kMaxQueuedBytes || failure_; });
  ThrowFailure();
  queuedBytes_ += bytes;
  backlog_.fetch_add(bytes, std::memory_order_relaxed);
  queue_.push_back(std::move(batch_));
  batch_ = Batch();
  if (!spare_.empty()) {
    batch_.bytes = std::move(spare_.back());
    spare_.pop_back();
  }
  lock.unlock();
  handed_.notify_one();
  if (!batch_.bytes) batch_.bytes = NewBytes();
}

DayParser::Ticket DayParser::Close(ParsedDay* out) {
  batch_.out = out;
  HandOver();
  return ++closed_;
}

void DayParser::Wait(Ticket ticket) {
  std::unique_lock lock(mutex_);
  parsed_.wait(lock, [&] { return endedDays_ >= ticket || failure_; });
  ThrowFailure();
}

void DayParser::TakeOpenDay(DayParse& day) {
  HandOver();
  std::unique_lock lock(mutex_);
  parsed_.wait(lock, [this] { return (queue_.empty() && !busy_) || failure_; });
  ThrowFailure();
  open_.Swap(day);
}

void DayParser::Parse(Batch& batch) {
  if (batch.first) {
    open_.Start(batch.day);
    parse_ = batch.parse;
  }
  const char* at = batch.bytes.get();
  const char* const end = at + batch.size;
  while (at < end) {
    const auto length = static_cast<unsigned char>(*at++);
    parse_(std::string_view(at, length), open_);
    at += length;
  }
  if (batch.out != nullptr) open_.EndInto(*batch.out);
}

void DayParser::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    handed_.wait(lock, [this] { return !queue_.empty() || stopping_; });
    if (stopping_) return;
    Batch batch = std::move(queue_.front());
    queue_.pop_front();
    busy_ = true;
    lock.unlock();
    std::exception_ptr failure;
    try {
      Parse(batch);
    } catch (...) {
      failure = std::current_exception();
    }
    lock.lock();
    busy_ = false;
    queuedBytes_ -= batch.size;
    backlog_.fetch_sub(batch.size, std::memory_order_relaxed);
    if (batch.out != nullptr) ++endedDays_;
    if (spare_.size() < 4) spare_.push_back(std::move(batch.bytes));
    parsed_.notify_all();
    if (failure) {
      failure_ = failure;
      return;
    }
  }
}

}  // namespace lumatrak
