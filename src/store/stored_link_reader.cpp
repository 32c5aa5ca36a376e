#include "store/stored_link_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/fatal_io_error.h"
#include "store/link_record.h"
#include "store/year_file_name.h"

namespace lumatrak {
namespace {

// Records read at a time, as many as the day data reader reads (207 KB).
constexpr int64_t kBlockRecords = 4096;

// Reads up to n bytes, fewer only when the file ends.
size_t ReadFully(File& file, uint8_t* buffer, size_t n) {
  size_t have = 0;
  while (have < n) {
    const size_t got = file.Read(reinterpret_cast<char*>(buffer) + have, n - have);
    if (got == 0) break;
    have += got;
  }
  return have;
}

}  // namespace

StoredLinkReader::StoredLinkReader(FileSystem& fs, std::function<void(const std::string&)> warn)
    : fs_(fs),
      warn_(std::move(warn)),
      buffer_(static_cast<size_t>(kBlockRecords) * kLinkRecordSize) {}

StoredLinkReader::~StoredLinkReader() = default;

void StoredLinkReader::EndYear() {
  // A failed close of a file only read loses nothing.
  try {
    if (file_) file_->Close();
  } catch (const FatalIoError&) {
  }
  file_.reset();
  held_ = 0;
  bufferCount_ = 0;
}

void StoredLinkReader::Damaged(std::string name, const std::string& what) {
  // By value: the name may be the file's own, dropped below.
  file_.reset();
  held_ = 0;
  bufferCount_ = 0;
  if (warned_.insert(name).second) {
    warn_(name + ": the link figures cannot be read (" + what + "); they are shown as not known");
  }
}

void StoredLinkReader::BeginYear(int year) {
  EndYear();
  const std::string name = YearFileName(year, kLinkExtension);
  OpenOutcome outcome;
  try {
    file_ = fs_.Open(name, OpenMode::kRead, &outcome);
    if (!file_) {
      // None: the store is older than the figures.
      if (outcome.error == ENOENT || outcome.error == ENOTDIR) return;
      Damaged(outcome.path.empty() ? name : outcome.path, std::strerror(outcome.error));
      return;
    }
    // Records a harvest writes later belong to no index this walk holds.
    const uint64_t size = file_->Size();
    uint8_t header[kLinkHeaderSize] = {};
    const size_t have = size >= kLinkHeaderSize ? ReadFully(*file_, header, kLinkHeaderSize)
                                                : static_cast<size_t>(size);
    const std::string fault = CheckLinkHeader(header, have, &layout_);
    if (!fault.empty()) {
      Damaged(file_->name(), fault);
      return;
    }
    held_ = static_cast<int64_t>((size - kLinkHeaderSize) / layout_.recordSize());
    filePosition_ = 0;
  } catch (const FatalIoError& e) {
    Damaged(file_ ? file_->name() : name, e.reason());
  }
}

bool StoredLinkReader::Fill(int64_t first) {
  try {
    if (filePosition_ != first - 1) {
      file_->Seek(layout_.RecordOffset(first));
      filePosition_ = first - 1;
    }
    // Reads ahead into the days that follow, never past the records held.
    const int64_t want = std::min(kBlockRecords, held_ - (first - 1));
    const size_t bytes = static_cast<size_t>(want) * layout_.recordSize();
    const size_t have = ReadFully(*file_, buffer_.data(), bytes);
    if (have != bytes) {
      Damaged(file_->name(), "the file was cut short while it was read");
      return false;
    }
    filePosition_ += want;
    bufferFirst_ = first;
    bufferCount_ = want;
    return true;
  } catch (const FatalIoError& e) {
    Damaged(file_->name(), e.reason());
    return false;
  }
}

void StoredLinkReader::Read(int64_t first, size_t count, LinkFigures* out) {
  std::fill(out, out + count, LinkFigures{});
  for (size_t i = 0; i < count; ++i) {
    const int64_t number = first + static_cast<int64_t>(i);
    if (!file_ || number < 1) continue;
    if (number > held_) break;
    if (number < bufferFirst_ || number >= bufferFirst_ + bufferCount_) {
      if (!Fill(number)) break;
    }
    out[i] = DecodeLinkRecord(
        buffer_.data() + static_cast<size_t>(number - bufferFirst_) * layout_.recordSize(),
        layout_);
  }
}

}  // namespace lumatrak
