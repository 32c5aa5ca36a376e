#include "store/stored_day_reader.h"

#include <algorithm>
#include <string>

#include "platform/fatal_io_error.h"
#include "store/format.h"
#include "store/year_file_name.h"

namespace lumatrak {
namespace {

// Records read at a time (110 KB): a read is a small part of the work its
// records make, and the block stays in the cache while they are merged; a
// block twice as large tripled the kernel's time copying it.
constexpr int64_t kBlockRecords = 4096;

[[noreturn]] void ShortDayData(const std::string& name, int64_t needed, int64_t held) {
  throw FatalIoError(name, "read", kExitShortDayData,
                     "the index names record " + std::to_string(needed) + " but the file holds " +
                         std::to_string(held));
}

}  // namespace

StoredDayReader::StoredDayReader(FileSystem& fs)
    : fs_(fs), buffer_(static_cast<size_t>(kBlockRecords) * kDayRecordSize) {}

StoredDayReader::~StoredDayReader() = default;

void StoredDayReader::EndYear() {
  if (file_) file_->Close();
  file_.reset();
  year_ = -1;
  bufferCount_ = 0;
}

void StoredDayReader::BeginDay(int year, const IndexEntry& entry) {
  if (!file_ || year_ != year) {
    EndYear();
    file_ = OpenOrStop(fs_, YearFileName(year, kReportDataExtension), OpenMode::kRead);
    year_ = year;
    // Records a harvest appends later belong to no index this walk holds.
    held_ = static_cast<int64_t>(file_->Size() / kDayRecordSize);
    filePosition_ = 0;
  }
  next_ = entry.first;
  last_ = entry.last;
  if (entry.first > entry.last) return;
  if (entry.first < 1) {
    throw FatalIoError(file_->name(), "read", kExitBadIndexEntry,
                       "the index names record " + std::to_string(entry.first));
  }
  if (entry.last > held_) ShortDayData(file_->name(), entry.last, held_);
}

void StoredDayReader::Fill(int64_t first) {
  if (filePosition_ != first - 1) {
    file_->Seek(static_cast<uint64_t>(first - 1) * kDayRecordSize);
    filePosition_ = first - 1;
  }
  // Reads ahead into the days that follow, never past the records held.
  const int64_t want = std::min(kBlockRecords, held_ - (first - 1));
  const size_t bytes = static_cast<size_t>(want) * kDayRecordSize;
  size_t have = 0;
  while (have < bytes) {
    const size_t got = file_->Read(reinterpret_cast<char*>(buffer_.data()) + have, bytes - have);
    if (got == 0) break;
    have += got;
  }
  const int64_t whole = static_cast<int64_t>(have / kDayRecordSize);
  filePosition_ += whole;
  if (have % kDayRecordSize != 0) {
    // The file ended inside a record: it shrank since it was measured.
    filePosition_ = -1;
  }
  bufferFirst_ = first;
  bufferCount_ = whole;
  if (whole == 0) ShortDayData(file_->name(), last_, first - 1);
}

size_t StoredDayReader::NextRecords(const uint8_t** records) {
  if (next_ > last_) return 0;
  if (next_ < bufferFirst_ || next_ >= bufferFirst_ + bufferCount_) Fill(next_);
  const int64_t count = std::min(last_, bufferFirst_ + bufferCount_ - 1) - next_ + 1;
  *records = buffer_.data() + static_cast<size_t>(next_ - bufferFirst_) * kDayRecordSize;
  next_ += count;
  return static_cast<size_t>(count);
}

}  // namespace lumatrak
