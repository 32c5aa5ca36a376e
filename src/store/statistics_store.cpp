#include "store/statistics_store.h"

#include <algorithm>
#include <cerrno>
#include <functional>
#include <limits>
#include <stdexcept>
#include <vector>

#include "platform/fatal_io_error.h"
#include "platform/name_resolution.h"
#include "store/day_record.h"
#include "store/format.h"
#include "store/link_record.h"
#include "store/year_file_name.h"

namespace lumatrak {
namespace {

// Records read at a time from a day data file, so a damaged entry naming
// millions of records cannot claim memory in proportion.
constexpr int64_t kReadChunkRecords = 4096;

// Zero records written at a time when a link figures file is padded to the
// day data file: a store of decades may need millions.
constexpr int64_t kPadChunkRecords = 4096;

// Link records gathered before they are written: few calls, little memory.
constexpr size_t kLinkWriteBytes = 64 * 1024;

// Reads exactly n bytes unless the file ends first; returns the bytes read.
size_t ReadFully(File& file, uint8_t* buffer, size_t n) {
  size_t have = 0;
  while (have < n) {
    const size_t got = file.Read(reinterpret_cast<char*>(buffer) + have, n - have);
    if (got == 0) break;
    have += got;
  }
  return have;
}

// Writes `name` whole under NAME.TMP, syncs it and renames it over `name`:
// an interrupted run leaves the old file, or none, never a part of the new
// one. Syncing the directory is the caller's.
void WriteWholeAndRename(FileSystem& fs, const std::string& name, OpenMode mode,
                         const std::function<void(File&)>& write) {
  const std::string temporary = name + ".TMP";
  try {
    std::unique_ptr<File> file = OpenOrStop(fs, temporary, mode);
    write(*file);
    file->Sync();
    file->Close();
    fs.Rename(temporary, name);
  } catch (...) {
    fs.Remove(temporary);
    throw;
  }
}

[[noreturn]] void ShortDayData(const std::string& name, const char* operation, int64_t needed,
                               int64_t held) {
  throw FatalIoError(name, operation, kExitShortDayData,
                     "the index names record " + std::to_string(needed) + " but the file holds " +
                         std::to_string(held));
}

}  // namespace

// An old DOS store copied beside one in use can leave LMTRK94.DAT beside
// LMTRK94.Dat; the harvest and the report, spelling the name differently,
// would each take another one.
bool StatisticsStore::ListsYearIndex(int year) {
  std::vector<std::string> files;
  int error = 0;
  // A directory that cannot be listed shows no second name; opening the
  // store files themselves then reports what is wrong.
  if (!fs_.ListFiles("", &files, &error)) return true;
  const std::string index = YearFileName(year, kIndexExtension);
  bool listed = false;
  for (const std::string& file : files) listed = listed || EqualsIgnoringCase(file, index);
  for (const char* extension : {kIndexExtension, kReportDataExtension, kLinkExtension}) {
    const std::string name = YearFileName(year, extension);
    std::vector<std::string> variants;
    for (const std::string& file : files) {
      if (EqualsIgnoringCase(file, name)) variants.push_back(file);
    }
    if (variants.size() < 2) continue;
    std::sort(variants.begin(), variants.end());
    throw FatalIoError(variants[0] + " and " + variants[1], "use", kExitAmbiguousStoreFile,
                       "two store files whose names differ only in case");
  }
  return listed;
}

bool StatisticsStore::LoadYearIndex(int year) {
  ListsYearIndex(year);
  return ReadYearIndex(year);
}

void StatisticsStore::HoldYearIndex(const YearIndex& index) {
  dayData_.reset();
  if (links_) WritePendingLinks();
  links_.reset();
  changed_ = false;
  index_ = index;
}

bool StatisticsStore::ReadYearIndex(int year) {
  // Records appended since the last save belong to no saved index; they are
  // never read, and the next harvest stores their days again.
  dayData_.reset();
  if (links_) WritePendingLinks();
  links_.reset();
  changed_ = false;
  const std::string name = YearFileName(year, kIndexExtension);
  OpenOutcome outcome;
  std::unique_ptr<File> file = fs_.Open(name, OpenMode::kRead, &outcome);
  if (!file) {
    index_.Clear();
    // Only a missing file means a new year. Any other failure must stop the
    // run: taking an existing year for new would overwrite its index.
    if (outcome.error == ENOENT) return false;
    throw FatalIoError::FromErrno(outcome.path.empty() ? name : outcome.path, "open",
                                  outcome.error);
  }
  uint8_t bytes[kYearIndexSize];
  if (ReadFully(*file, bytes, kYearIndexSize) != kYearIndexSize) {
    throw FatalIoError(file->name(), "read", kExitShortYearIndex,
                       "a year index must hold " + std::to_string(kYearIndexSize) + " bytes");
  }
  file->Close();
  index_ = YearIndex::Decode(bytes);
  return true;
}

bool StatisticsStore::OpenDayData(int year, bool syncCreated) {
  const std::string name = YearFileName(year, kHarvestDataExtension);
  const int64_t named = index_.LargestLast();
  bool created = false;
  if (named > 0) {
    // The index names records: the file must be there, and must hold them.
    OpenOutcome outcome;
    dayData_ = fs_.Open(name, OpenMode::kReadWrite, &outcome);
    const std::string& path = outcome.path.empty() ? name : outcome.path;
    if (!dayData_ && outcome.error == ENOENT) ShortDayData(path, "append to", named, 0);
    if (!dayData_) throw FatalIoError::FromErrno(path, "open", outcome.error);
  } else {
    dayData_ = OpenOrStop(fs_, name, OpenMode::kUpdate, &created);
    // The index about to name the new file must not outlive its directory entry.
    if (created && syncCreated) fs_.SyncDirectoryOf(dayData_->name());
  }
  dayDataYear_ = year;
  // A partial record at the end (from an interrupted append) is overwritten.
  dayDataRecords_ = static_cast<int64_t>(dayData_->Size() / kDayRecordSize);
  if (dayDataRecords_ < named) ShortDayData(dayData_->name(), "append to", named, dayDataRecords_);
  dayData_->Seek(static_cast<uint64_t>(dayDataRecords_) * kDayRecordSize);
  return created;
}

bool StatisticsStore::OpenLinks(int year, uint8_t known) {
  const std::string name = YearFileName(year, kLinkExtension);
  OpenOutcome outcome;
  links_ = fs_.Open(name, OpenMode::kReadWrite, &outcome);
  if (!links_ && outcome.error != ENOENT) {
    throw FatalIoError::FromErrno(outcome.path.empty() ? name : outcome.path, "open",
                                  outcome.error);
  }
  const bool created = !links_;
  if (created) {
    // Made whole under another name and renamed: an interrupted run leaves
    // either no file or one whose header reads, never a cut header that
    // would stop every later harvest. It carries only the groups the log
    // tells: a log that tells few figures then stores few bytes.
    uint8_t header[kLinkHeaderSize];
    EncodeLinkHeader(header, LinkLayout(known));
    WriteWholeAndRename(fs_, name, OpenMode::kCreateTemporary, [&header](File& file) {
      file.Write(reinterpret_cast<const char*>(header), kLinkHeaderSize);
    });
    links_ = OpenOrStop(fs_, name, OpenMode::kReadWrite);
  }
  const uint64_t size = links_->Size();
  uint8_t header[kLinkHeaderSize] = {};
  const size_t have = size >= kLinkHeaderSize ? ReadFully(*links_, header, kLinkHeaderSize)
                                              : static_cast<size_t>(size);
  const std::string fault = CheckLinkHeader(header, have, &linkLayout_);
  if (!fault.empty()) {
    const std::string file = links_->name();
    links_.reset();
    throw FatalIoError(file, "append to", kExitShortDayData, fault);
  }
  // A partial record at the end (from an interrupted write) is overwritten.
  linkRecords_ = static_cast<int64_t>((size - kLinkHeaderSize) / linkLayout_.recordSize());
  linkPosition_ = -1;
  return created;
}

void StatisticsStore::WidenLinks(int year, uint8_t known) {
  WritePendingLinks();
  const LinkLayout narrow = linkLayout_;
  const LinkLayout wide(static_cast<uint8_t>(narrow.groups() | known));
  const std::string name = YearFileName(year, kLinkExtension);
  // Whole records only: a cut one at the end would be overwritten anyway.
  WriteWholeAndRename(fs_, name, OpenMode::kCreateTemporary, [&](File& file) {
    uint8_t header[kLinkHeaderSize];
    EncodeLinkHeader(header, wide);
    file.Write(reinterpret_cast<const char*>(header), kLinkHeaderSize);
    links_->Seek(narrow.RecordOffset(1));
    std::vector<uint8_t> in;
    for (int64_t next = 0; next < linkRecords_;) {
      const int64_t count = std::min(kPadChunkRecords, linkRecords_ - next);
      in.resize(static_cast<size_t>(count) * narrow.recordSize());
      if (ReadFully(*links_, in.data(), in.size()) != in.size()) {
        throw FatalIoError(links_->name(), "read", kExitShortDayData,
                           "the file was cut short while it was rewritten");
      }
      encoded_.resize(static_cast<size_t>(count) * wide.recordSize());
      for (size_t i = 0; i < static_cast<size_t>(count); ++i) {
        EncodeLinkRecord(DecodeLinkRecord(in.data() + i * narrow.recordSize(), narrow),
                         encoded_.data() + i * wide.recordSize(), wide);
      }
      file.Write(reinterpret_cast<const char*>(encoded_.data()), encoded_.size());
      next += count;
    }
    links_.reset();  // read whole; the new file takes its name
  });
  // The index about to name its records must not outlive the new directory entry.
  fs_.SyncDirectoryOf(name);
  links_ = OpenOrStop(fs_, name, OpenMode::kReadWrite);
  linkLayout_ = wide;
  linkPosition_ = -1;
}

void StatisticsStore::WriteLinks(const std::vector<LinkFigures>& figures, int64_t first) {
  // Records the file lacks before the day's are padded as not known.
  const int64_t start = std::min(first - 1, linkRecords_);
  if (linkPosition_ != start) {
    WritePendingLinks();
    links_->Seek(linkLayout_.RecordOffset(start + 1));
  }
  const size_t recordSize = linkLayout_.recordSize();
  for (int64_t next = start; next < first - 1;) {
    const int64_t count = std::min(kPadChunkRecords, first - 1 - next);
    linkPending_.resize(linkPending_.size() + static_cast<size_t>(count) * recordSize, 0);
    next += count;
    if (linkPending_.size() >= kLinkWriteBytes) WritePendingLinks();
  }
  size_t at = linkPending_.size();
  linkPending_.resize(at + figures.size() * recordSize);
  for (const LinkFigures& record : figures) {
    EncodeLinkRecord(record, linkPending_.data() + at, linkLayout_);
    at += recordSize;
  }
  if (linkPending_.size() >= kLinkWriteBytes) WritePendingLinks();
  linkPosition_ = first - 1 + static_cast<int64_t>(figures.size());
  linkRecords_ = std::max(linkRecords_, linkPosition_);
}

void StatisticsStore::WritePendingLinks() {
  if (linkPending_.empty()) return;
  // Emptied first: a failed write is not tried again with the next day's.
  GrowingBytes bytes;
  bytes.swap(linkPending_);
  links_->Write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  bytes.clear();
  bytes.swap(linkPending_);  // its room is kept for the next days
}

void StatisticsStore::CloseDayData() {
  if (dayData_) {
    std::unique_ptr<File> data = std::move(dayData_);
    data->Sync();
    data->Close();
  }
  if (links_) {
    WritePendingLinks();
    std::unique_ptr<File> links = std::move(links_);
    links->Sync();
    links->Close();
  }
}

void StatisticsStore::SaveYearIndex(int year) {
  CloseDayData();
  const std::string name = YearFileName(year, kIndexExtension);
  uint8_t bytes[kYearIndexSize];
  index_.Encode(bytes);
  WriteWholeAndRename(fs_, name, OpenMode::kCreate, [&bytes](File& file) {
    file.Write(reinterpret_cast<const char*>(bytes), kYearIndexSize);
  });
  fs_.SyncDirectoryOf(name);
  changed_ = false;
}

bool StatisticsStore::IsDayStored(int month, int day) const {
  return YearIndex::InRange(month, day) && index_.At(month, day).first != 0;
}

void StatisticsStore::FlushDay(SystemList& list, const DateTriple& date) {
  std::vector<DayRecord> records;
  records.reserve(static_cast<size_t>(list.count()));
  for (const SystemTotals& totals : list) records.push_back(DayRecord::FromTotals(totals));
  FlushDay(records, date);
  list.Clear();
}

void StatisticsStore::FlushDay(const std::vector<DayRecord>& records, const DateTriple& date) {
  AppendRecords(records, date);
}

void StatisticsStore::FlushDay(const std::vector<DayRecord>& records,
                               const std::vector<LinkFigures>& figures, const DateTriple& date) {
  if (figures.size() != records.size()) {
    throw std::invalid_argument("FlushDay: a day's figures and records differ in number");
  }
  // A day the index has no entry for throws before any file is opened.
  index_.At(date.month, date.day);
  if (records.empty()) {
    AppendRecords(records, date);
    return;
  }
  if (dayData_ && dayDataYear_ != date.year) CloseDayData();
  uint8_t known = 0;
  for (const LinkFigures& f : figures) known |= f.known & LinkFigures::kAll;
  // One directory sync for the two files a new year creates.
  bool created = false;
  if (!dayData_) created = OpenDayData(date.year, false);
  // Before the records go: a damaged file stops the run with the store as it was.
  if (!links_) created = OpenLinks(date.year, known) || created;
  // The index about to name the new files must not outlive their directory entries.
  if (created) fs_.SyncDirectoryOf(dayData_->name());
  if (!linkLayout_.Carries(known)) WidenLinks(date.year, known);
  const int64_t first = AppendRecords(records, date);
  WriteLinks(figures, first);
}

int64_t StatisticsStore::AppendRecords(const std::vector<DayRecord>& records,
                                       const DateTriple& date) {
  IndexEntry& entry = index_.At(date.month, date.day);
  if (records.empty()) {
    entry = {};
    return 0;
  }
  if (dayData_ && dayDataYear_ != date.year) CloseDayData();
  if (!dayData_) OpenDayData(date.year);
  const int64_t held = dayDataRecords_;
  const auto count = static_cast<int64_t>(records.size());
  if (held + count > std::numeric_limits<int32_t>::max()) {
    throw FatalIoError::FromErrno(dayData_->name(), "append to", EFBIG);
  }
  encoded_.resize(records.size() * kDayRecordSize);
  uint8_t* out = encoded_.data();
  for (const DayRecord& record : records) {
    record.Encode(out);
    out += kDayRecordSize;
  }
  dayData_->Write(reinterpret_cast<const char*>(encoded_.data()), encoded_.size());
  dayDataRecords_ += count;
  entry = {static_cast<int32_t>(held + 1), static_cast<int32_t>(dayDataRecords_)};
  changed_ = true;
  return held + 1;
}

void StatisticsStore::ReadStoredDay(SystemList& list, int year, int month, int day) {
  const IndexEntry entry = index_.At(month, day);
  std::unique_ptr<File> file =
      OpenOrStop(fs_, YearFileName(year, kReportDataExtension), OpenMode::kRead);
  const std::string& name = file->name();
  if (entry.first <= entry.last) {
    if (entry.first < 1) {
      throw FatalIoError(name, "read", kExitBadIndexEntry,
                         "the index names record " + std::to_string(entry.first));
    }
    const int64_t held = static_cast<int64_t>(file->Size() / kDayRecordSize);
    if (entry.last > held) ShortDayData(name, "read", entry.last, held);
    file->Seek(static_cast<uint64_t>(entry.first - 1) * kDayRecordSize);
    std::vector<uint8_t> buffer;
    for (int64_t next = entry.first; next <= entry.last;) {
      const int64_t batch = std::min<int64_t>(kReadChunkRecords, entry.last - next + 1);
      buffer.resize(static_cast<size_t>(batch) * kDayRecordSize);
      if (ReadFully(*file, buffer.data(), buffer.size()) != buffer.size()) {
        ShortDayData(name, "read", entry.last, next - 1);
      }
      for (int64_t i = 0; i < batch; ++i) {
        MergeStoredRecord(list, DayRecord::Decode(buffer.data() + i * kDayRecordSize));
      }
      next += batch;
    }
  }
  file->Close();
}

}  // namespace lumatrak
