#include "harvest/log_source.h"

#include <cerrno>
#include <limits>

#include "harvest/classic/mailer_log.h"
#include "platform/cut_checked_file.h"
#include "platform/fatal_io_error.h"
#include "platform/gzip_file.h"
#include "platform/name_resolution.h"

namespace lumatrak {
namespace {

constexpr size_t kCopyBuffer = 64 * 1024;

bool IsGzipName(const std::string& name) {
  return name.size() > 3 &&
         EqualsIgnoringCase(std::string_view(name).substr(name.size() - 3), ".gz");
}

}  // namespace

std::unique_ptr<LogSource> LogSource::Open(Platform& platform, const std::string& name) {
  // Only a log that is not there is passed over: one that cannot be read
  // would lose its days for good once rotated away.
  std::unique_ptr<File> file = OpenIfPresent(platform.fs, name);
  if (!file) return nullptr;
  file = std::make_unique<CutCheckedFile>(std::move(file));
  const bool compressed = IsGzipName(name);
  if (compressed) file = std::make_unique<GzipFile>(std::move(file));
  return std::make_unique<LogSource>(platform, std::move(file), name.empty(), compressed);
}

// A compressed log is read whole before anything of it is booked: damage
// found half-way would leave its days half stored.
void LogSource::Survey(LogFormatChoice choice, bool keepReading) {
  if (!compressed_) {
    SurveyLines(choice, keepReading);
    return;
  }
  try {
    SurveyLines(choice, false);
    if (format_ != LogFormat::kClassic) return;
    char scratch[64 * 1024];
    while (file_->Read(scratch, sizeof scratch) > 0) {
    }
  } catch (const FatalIoError& e) {
    if (e.number() != kExitDamagedCompressedLog) throw;
    damage_ = e;
  }
}

void LogSource::SurveyLines(LogFormatChoice choice, bool keepReading) {
  std::unique_ptr<LineReader> reader = MakeLogReader(*file_, reading());
  std::string_view line;
  uint64_t number = 0;
  while (reader->ReadLine(&line)) {
    format_ = DatedFormat(line, choice);
    if (!format_) {
      ++number;
      continue;
    }
    if (*format_ == LogFormat::kBinkd) {
      SurveyBinkd(*reader, line, number);
      return;
    }
    classicStart_ = ParseDate(ClassicPart(line));
    if (keepReading) {
      firstLine_.assign(ClassicPart(line));
      reader_ = std::move(reader);
    }
    return;
  }
}

// The first pass numbers the lines of the text the second pass reads: the
// log itself, or the copy of standard input, which starts at the first
// dated line.
void LogSource::SurveyBinkd(LineReader& reader, std::string_view firstLine, uint64_t firstNumber) {
  uint64_t number = firstNumber;
  if (standardInput_) {
    int error = 0;
    copy_ = platform_.fs.CreateScratch("copy of standard input", &error);
    if (!copy_) throw FatalIoError::FromErrno("copy of standard input", "create", error);
    copyBuffer_.reserve(kCopyBuffer);
    number = 0;
  }
  std::string_view line = firstLine;
  do {
    if (copy_) {
      CopyLine(line);
      binkd_.Survey(number++, line);
    } else {
      binkd_.Survey(number++, line);
      number += binkd_.SurveyRunningDay(reader);
    }
  } while (reader.ReadLine(&line));
  if (copy_) {
    copy_->Write(copyBuffer_.data(), copyBuffer_.size());
    copyBuffer_ = std::string();
  }
  const std::optional<CalendarDate> changed = file_->ModificationDate();
  // Standard input has no date of its own: it is taken as written today.
  binkd_.Anchor(changed ? *changed : platform_.clock.Today());
}

// The line as the reader gave it, a long one as its head and tail: no
// longer than a reader gives whole, so the copy reads back the same lines.
void LogSource::CopyLine(std::string_view line) {
  if (copyBuffer_.size() + line.size() + 1 > kCopyBuffer) {
    copy_->Write(copyBuffer_.data(), copyBuffer_.size());
    copyBuffer_.clear();
  }
  copyBuffer_.append(line);
  copyBuffer_.push_back('\n');
}

LogStart LogSource::start() const {
  if (damage_ && (!format_ || *format_ == LogFormat::kBinkd)) {
    // Placed by its last change: its lines come before it.
    const std::optional<CalendarDate> changed = file_->ModificationDate();
    if (!changed) return {std::numeric_limits<int64_t>::max(), 0, 0, 0};
    return {changed->year, changed->month, changed->day, 0};
  }
  if (*format_ == LogFormat::kBinkd) return binkd_.start();
  // The classic year has two digits; for ordering, the latest such year not
  // after this one.
  return {FullYear(classicStart_.year, platform_.clock.Today().year), classicStart_.month,
          classicStart_.day, 0};
}

std::optional<DateTriple> LogSource::classicStart() const {
  if (format_ != LogFormat::kClassic) return std::nullopt;
  return classicStart_;
}

void LogSource::Harvest(DayScan& scan, std::optional<BinkdDay>* binkdRunningDay) {
  if (!format_ || damage_) return;
  if (*format_ == LogFormat::kBinkd) {
    binkd_.Harvest(scan, copy_ ? *copy_ : *file_, binkdRunningDay);
    return;
  }
  binkdRunningDay->reset();
  MailerLog mailer(scan);
  std::unique_ptr<LineReader> reader = std::move(reader_);
  if (reader) {
    mailer.ScanLine(firstLine_);
  } else {
    scan.Settle();  // what the store's thread has in hand comes first
    file_->Seek(0);
    reader = MakeLogReader(*file_, reading());
  }
  scan.ParseDaysAside(&MailerLog::ParseLine);
  std::string_view line;
  for (;;) {
    // A stored day's lines, most of a rerun, are only found and passed.
    uint64_t word;
    if (mailer.PassesOver(&word) && reader->SkipLinesWith(0, word) > 0) {
      mailer.Passed(reader->skipped());
    }
    if (!reader->ReadLine(&line)) break;
    mailer.ScanLine(ClassicPart(line));
  }
}

void LogSource::Close() {
  reader_.reset();  // its reading thread first
  if (copy_) copy_->Close();
  file_->Close();
}

}  // namespace lumatrak
