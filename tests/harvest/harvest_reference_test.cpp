// The harvest against the reference copy of the harvest as it was before its
// hot paths were rewritten for speed: random logs of odd lines (numbers in
// every shape the readers take, sums past 2^40, 2^53 and the top of the
// 6-byte real, durations at the 32-bit limit, addresses out of range, file
// requests, Ctrl-Z, long lines, every line end) read in reads of random
// sizes, harvested by both into stores of their own, and every file and
// every directory change compared.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "binkd_log_generator.h"
#include "harvest/harvest_log.h"
#include "log_generator.h"
#include "platform/console.h"
#include "platform/fatal_io_error.h"
#include "platform/memory_file_system.h"
#include "settings/settings.h"
#include "split_mix.h"
#include "store/format.h"
#include "store/year_file_name.h"
#include "support/gzip.h"
#include "support/reference/harvest.h"

namespace lumatrak::testing {
namespace {

class Random : public SplitMix64 {
 public:
  explicit Random(uint64_t seed) : SplitMix64(seed * 0x9E3779B97F4A7C15u + 1) {}
  bool OneIn(uint64_t n) { return Below(n) == 0; }
  template <typename T, size_t N>
  const T& Pick(const T (&items)[N]) {
    return items[Below(N)];
  }
};

// Reads of random sizes, so that lines and line ends straddle the reads.
class ChoppyFile : public File {
 public:
  ChoppyFile(std::unique_ptr<File> file, uint64_t seed) : file_(std::move(file)), random_(seed) {}
  size_t Read(char* buffer, size_t n) override {
    const uint64_t kind = random_.Below(4);
    const size_t most = kind == 0 ? 1 + random_.Below(3) : kind == 1 ? 1 + random_.Below(300) : n;
    return file_->Read(buffer, n < most ? n : most);
  }
  void Write(const char* data, size_t n) override { file_->Write(data, n); }
  void Seek(uint64_t offset) override { file_->Seek(offset); }
  uint64_t Size() override { return file_->Size(); }
  void Truncate(uint64_t size) override { file_->Truncate(size); }
  void Sync() override { file_->Sync(); }
  void Close() override { file_->Close(); }
  const std::string& name() const override { return file_->name(); }
  std::optional<CalendarDate> ModificationDate() override { return file_->ModificationDate(); }

 private:
  std::unique_ptr<File> file_;
  Random random_;
};

class ChoppyFileSystem : public FileSystem {
 public:
  ChoppyFileSystem(MemoryFileSystem& base, uint64_t seed) : base_(base), random_(seed) {}
  using FileSystem::Open;
  std::unique_ptr<File> Open(const std::string& name, OpenMode mode,
                             OpenOutcome* outcome) override {
    std::unique_ptr<File> file = base_.Open(name, mode, outcome);
    if (!file) return file;
    return std::make_unique<ChoppyFile>(std::move(file), random_.Next());
  }
  void Rename(const std::string& from, const std::string& to) override { base_.Rename(from, to); }
  void Remove(const std::string& name) override { base_.Remove(name); }
  void SyncDirectoryOf(const std::string& name) override { base_.SyncDirectoryOf(name); }
  bool ListFiles(const std::string& dir, std::vector<std::string>* names, int* error) override {
    return base_.ListFiles(dir, names, error);
  }
  std::unique_ptr<File> CreateScratch(const std::string& label, int* error) override {
    std::unique_ptr<File> file = base_.CreateScratch(label, error);
    if (!file) return file;
    return std::make_unique<ChoppyFile>(std::move(file), random_.Next());
  }
  std::unique_ptr<FileLock> LockFile(const std::string& name) override {
    return base_.LockFile(name);
  }

 private:
  MemoryFileSystem& base_;
  Random random_;
};

// Byte counts as the text before the "b": whole numbers of every width,
// around 2^40 and 2^53, exponents and fractions, the top of the 6-byte
// real's range and past it, negatives, blanks, signs and text that does not
// read. A "." anywhere makes the whole line one to ignore.
const char* const kByteCounts[] = {
    "0",
    "7",
    "500",
    "65535",
    "000123",
    "999999999999",
    "549755813888",  // 2^39: two of them reach 2^40
    "549755813887",
    "1099511627775",  // 2^40 - 1
    "1099511627776",  // 2^40
    "1099511627777",
    "4503599627370496",  // 2^52
    "9007199254740993",  // 2^53 + 1, not a double
    "123456789012345678901234567890",
    "-500",
    "-549755813888",
    "-1099511627775",
    "+500",
    " 500",
    "  -7",
    "5e3",
    "5E+3",
    "15e-1",
    "1e-1",
    "25E-2",
    "123456e-3",
    "1e12",
    "1e20",
    "-1e20",
    "1e38",
    "17e37",
    "1.7e38",
    "1e39",
    "9e-45",
    "340282366920938463463374607431768211455",
    "",
    "12x",
    "e5",
    "5e",
    "--5",
    "1e+",
    " ",
    "$10",
};

const char* const kDurations[] = {
    "1:02:03",       "12:34",
    "00:00",         "00:07",
    "59:59",         "123:45:06",
    "2:34",          "1:2:03",
    "00:12 secs",    "12:",
    "123456",        "ab:cd",
    "$1F:00:00",     " 1:02:03",
    "-1:00:00",      "99999:59:59",
    "596523:14:07",  "596524:00:00",
    "-596523:14:08", "+5:00:00",
    "12 34",         "1234567890123:00:00",
    "0:00:00",       "12:3",
    "12:345",        "1:00:3",
    "00:-5",         "00: 5",
    "-0:00",         "00001:00:00",
};

const char* const kAddresses[] = {
    "1:234/56",
    "1:234/56.7",
    "01:002/0003",
    "2:5020/1",
    "255:65535/65535.65535",
    "256:1/1",
    "1:65536/1",
    "1:2",
    "1:2/3.",
    "1:2/.4",
    "12:1234/1234.12345",
    "123:1234/1234.12345",
    "1:2/3.4.5",
    "1:2:3/4",
    "3:7/7",
    "1:234/56.0",
    "2:5020/1.1",
    "1:1/1",
    "0:0/0",
    "1234",
};

const char* const kRequested[] = {"FILES", "NODELIST", "ABC", "A B", "", "x", "FILES FILES"};

std::string TwoDigits(uint64_t n) {
  return {static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10)};
}

// A classic log of odd lines over a few days around a year's end, today
// among them.
std::string OddClassicLog(Random& r, size_t lines) {
  const char* const kDates[] = {"12/30/93", "12/31/93", "01/01/94", "01/02/94",
                                "06/01/24", "02/30/93", "13/01/94", "00/05/94",
                                "3/4/94",   "12/31/99", "01/01/00", "12/31/93"};
  const char* const kNoise[] = {"Session ended",   "CONNECT 14400/ARQ", "Calling 1:2/3 (Hub)",
                                "14400 baud",      "Incoming call",     "1:2/3",
                                "1:2/3 connected", "-S: 5b, 00:01",     "xx-S: 5b, 00:01"};
  std::string log;
  std::string date = kDates[r.Below(4)];
  std::string requested = "FILES";
  for (size_t i = 0; i < lines; ++i) {
    if (r.OneIn(12)) date = r.Pick(kDates);
    std::string line;
    const uint64_t shape = r.Below(40);
    if (shape == 0) {
      line = "";  // empty
    } else if (shape == 1) {
      line = "  undated: " + std::string(r.Pick(kNoise));
    } else if (shape == 2) {
      line = std::string(1 + r.Below(3), '\x1A');
    } else if (shape == 3) {
      // Dated only past the 255 bytes that count: undated.
      line = std::string(250 + r.Below(300), ' ') + date + " 10:00  RX -R: 5b, 00:01";
    } else {
      line = date;
      // The usual 16 characters, now and then one more or one less.
      const uint64_t prefix = r.Below(20);
      line += prefix == 0   ? " 1:00 "
              : prefix == 1 ? " 10:00   "
                            : " " + TwoDigits(r.Below(24)) + ":" + TwoDigits(r.Below(60)) + "  ";
      std::string text;
      const uint64_t kind = r.Below(20);
      if (kind < 6) {
        text = r.Pick(kAddresses);
        const uint64_t tail = r.Below(4);
        if (tail == 1) text += " connected";
        if (tail == 2) text += " (Blue Lagoon BBS)";
        if (tail == 3) text += "  ";
      } else if (kind < 14) {
        text = r.OneIn(2) ? "TX -S: " : "RX -R: ";
        if (r.OneIn(30)) text = r.OneIn(2) ? "-R: " : "TXX-S:  ";
        text += r.Pick(kByteCounts);
        text += r.OneIn(20) ? "B, " : "b, ";
        text += r.Pick(kDurations);
        const uint64_t rest = r.Below(6);
        if (rest == 1) text += ", 1400 cps";
        if (rest == 2) text += ", 1400 cps, carrier lost.";
        if (rest == 3) text += ",";
      } else if (kind < 16) {
        requested = r.Pick(kRequested);
        text = r.OneIn(6) ? "xx File(s) requested: " : "File(s) requested: ";
        text += requested;
      } else if (kind < 18) {
        text = "Sending " + requested;
        const uint64_t size = r.Below(4);
        if (size == 0) text += " (" + std::to_string(r.Below(100000)) + "b) as requested";
        if (size == 1) text += " (size unknown)";
        if (size == 2) text += " (12b";
      } else {
        text = r.Pick(kNoise);
      }
      line += text;
    }
    if (r.OneIn(60)) line += std::string(200 + r.Below(200), 'x') + "-S: 5b, 00:01";
    // Past the 255 bytes that count: a "." that would void a transfer (the
    // comma ends its duration), the name a request's follow-up looks for.
    if (r.OneIn(40)) {
      line += ", " + std::string(250 + r.Below(300), ' ') + (r.OneIn(2) ? "." : requested);
    }
    if (r.OneIn(80)) line += '\x1A';
    if (r.OneIn(100)) line.insert(line.size() / 2, "\x1A");
    log += line;
    const uint64_t end = r.Below(20);
    log += end == 0 ? "\n" : end == 1 ? "\r" : end == 2 ? "\n\r" : "\r\n";
  }
  if (r.OneIn(4)) log += std::string(1 + r.Below(3), '\x1A');
  if (r.OneIn(4)) log += "\r\n";
  return log;
}

// Heavy sums on three systems, each with counts of its own range: whole
// numbers that take the sum past 2^40 and back, with small odd ones that
// round once it is past; counts past 2^53; and counts near the top of the
// 6-byte real, whose sum passes it.
std::string HeavySumsLog(Random& r, size_t lines) {
  const char* const kPast40[] = {
      "549755813888", "549755813887", "999999999999", "1099511627775", "1", "3", "7",
      "-549755813888"};
  const char* const kPast53[] = {"4503599627370496", "9007199254740993", "1", "3", "1e20",
                                 "-4503599627370496"};
  const char* const kTop[] = {"1e38", "17e37", "1", "-1e38", "123456e-3"};
  const char* const kDays[] = {"12/30/93", "12/31/93", "01/01/94"};
  std::string log;
  for (size_t i = 0; i < lines; ++i) {
    const std::string prefix = std::string(kDays[i * 3 / lines]) + " 10:00  ";
    const uint64_t system = r.Below(3);
    log += prefix + "1:2/" + std::to_string(3 + system) + " connected\r\n";
    for (uint64_t n = 1 + r.Below(4); n > 0; --n) {
      const char* count = system == 0   ? r.Pick(kPast40)
                          : system == 1 ? r.Pick(kPast53)
                                        : r.Pick(kTop);
      log += prefix + (r.OneIn(2) ? "TX -S: " : "RX -R: ") + count + "b, 00:0" +
             std::to_string(r.Below(10)) + "\r\n";
    }
  }
  return log;
}

const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// A file name of the remote's choosing: short, with brackets, or long
// enough to take the line past what is kept of it whole (a few kilobytes at
// most), around that length too.
std::string FileName(Random& r) {
  const uint64_t kind = r.Below(12);
  if (kind < 6) return "0b00a101.su0";
  if (kind < 8) return "a (b) c.pkt";
  const size_t length = kind < 10 ? 180 + r.Below(400) : r.Below(5000);
  std::string name;
  for (size_t i = 0; i < length; ++i) name.push_back("xyz (1, 2 CPS, 3:4/5)"[r.Below(21)]);
  return name + ".zip";
}

// A binkd log of odd lines: late lines, new years, sizes of every width,
// long file names.
std::string OddBinkdLog(Random& r, size_t lines) {
  const char* const kSizes[] = {"0",
                                "1",
                                "122880",
                                "1099511627775",
                                "1099511627776",
                                "9007199254740993",
                                "999999999999999999",
                                "9999999999999999999",
                                "x",
                                ""};
  const char* const kCps[] = {"1.00", "122880.00", "0.00", "3", "0.5", "1.1234567891", "7.25"};
  const char* const kBinkdAddresses[] = {"2:5020/1@fidonet", "2:5020/1.1@fidonet", "1:2/3",
                                         "1:2/3@x",          "256:1/1@fidonet",    "bad@fidonet"};
  // A classic date past the 255 bytes that count does not make a classic log.
  std::string log =
      r.OneIn(8) ? std::string(250 + r.Below(300), ' ') + "03/14/94 10:00  1:2/3 connected\n" : "";
  int month = static_cast<int>(r.Below(12));
  int day = 1 + static_cast<int>(r.Below(28));
  for (size_t i = 0; i < lines; ++i) {
    const uint64_t step = r.Below(30);
    if (step == 0) {
      day = day % 28 + 1;
      if (day == 1) month = (month + 1) % 12;
    } else if (step == 1) {
      month = static_cast<int>(r.Below(12));  // a jump, maybe a new year
      day = 1 + static_cast<int>(r.Below(28));
    }
    int lineMonth = month;
    int lineDay = day;
    if (r.OneIn(25) && day > 1) --lineDay;  // a late line
    if (r.OneIn(200)) {
      lineMonth = 1;  // Feb 29
      lineDay = 29;
    }
    std::string line = std::string(1, "+- ?!"[r.Below(5)]) + " " +
                       (lineDay < 10 && r.OneIn(2) ? " " + std::to_string(lineDay)
                                                   : TwoDigits(static_cast<uint64_t>(lineDay))) +
                       " " + kMonths[lineMonth] + " " + TwoDigits(r.Below(24)) + ":" +
                       TwoDigits(r.Below(60)) + ":" + TwoDigits(r.Below(60)) + " [" +
                       std::to_string(1000 + r.Below(9000)) + "] ";
    const uint64_t kind = r.Below(10);
    if (kind < 4) {
      line += r.OneIn(2) ? "sent: " : "rcvd: ";
      line += FileName(r);
      line += " (" + std::string(r.Pick(kSizes)) + ", " + r.Pick(kCps) + " CPS, " +
              r.Pick(kBinkdAddresses) + ")";
      if (r.OneIn(10)) line += "  ";
      if (r.OneIn(20)) line.resize(line.size() - 1 - r.Below(5));
    } else if (kind < 5) {
      line = "garbage " + line;
    } else if (kind < 6) {
      line.resize(r.Below(line.size()));
    } else {
      line += "session closed, quitting...";
    }
    if (r.OneIn(50)) line += '\x1A';
    log += line;
    log += r.OneIn(20) ? "\r\n" : "\n";
  }
  return log;
}

struct Outcome {
  std::map<std::string, std::string> files;
  std::vector<std::string> journal;
  std::string error;
};

using Harvester = std::function<void(Platform&, const Settings&)>;

// Runs each harvest over its own copy of `fs` (already holding the logs),
// in reads of sizes drawn from `seed`, with the clock at 6/1/24 unless set.
class TwoStores {
 public:
  explicit TwoStores(const Settings& settings) : settings_(settings) {}

  // "" is standard input.
  void Write(const std::string& name, const std::string& content) {
    for (MemoryFileSystem* fs : {&current_, &reference_}) {
      if (name.empty()) {
        fs->standard_input() = content;
      } else {
        fs->WriteFile(name, content);
      }
    }
  }
  void SetModificationDate(const std::string& name, CalendarDate date) {
    current_.SetModificationDate(name, date);
    reference_.SetModificationDate(name, date);
  }
  FixedClock& clock(int i) { return i == 0 ? currentClock_ : referenceClock_; }

  // Harvests with both and expects the same files and the same directory
  // changes. Counts what was compared: the records and request entries.
  void HarvestAndCompare(uint64_t seed, const std::string& what) {
    const Outcome current = Run(current_, currentClock_, seed, lumatrak::HarvestLog);
    const Outcome reference = Run(reference_, referenceClock_, seed, reference::HarvestLog);
    ASSERT_EQ(current.error, reference.error) << what;
    ASSERT_EQ(current.journal, reference.journal) << what;
    ASSERT_EQ(current.files.size(), reference.files.size()) << what;
    for (const auto& [name, content] : reference.files) {
      const auto it = current.files.find(name);
      ASSERT_TRUE(it != current.files.end()) << what << ": " << name;
      ASSERT_TRUE(it->second == content) << what << ": " << name << " differs";
      if (name.ends_with(".Dat")) records_ += content.size() / kDayRecordSize;
      if (name == "FREQ.LST")
        requests_ += static_cast<size_t>(std::count(content.begin(), content.end(), '\n'));
    }
  }

  // Totals over every comparison of these stores.
  size_t records() const { return records_; }
  size_t requests() const { return requests_; }

  const MemoryFileSystem& current() const { return current_; }

 private:
  Outcome Run(MemoryFileSystem& fs, FixedClock& clock, uint64_t seed, const Harvester& harvest) {
    ChoppyFileSystem choppy(fs, seed);
    RecordingConsole console;
    Platform platform{choppy, console, clock};
    Outcome outcome;
    try {
      harvest(platform, settings_);
    } catch (const FatalIoError& e) {
      outcome.error = e.what();
    }
    // The link figures are this harvest's own: the reference keeps only
    // the traffic, whose files and their changes must be as it makes them.
    const auto isLinks = [](const std::string& text) {
      return text.find(kLinkExtension) != std::string::npos;
    };
    for (const std::string& name : fs.Names()) {
      if (!isLinks(name)) outcome.files[name] = fs.Read(name);
    }
    for (const std::string& entry : fs.journal()) {
      if (!isLinks(entry)) outcome.journal.push_back(entry);
    }
    return outcome;
  }

  Settings settings_;
  size_t records_ = 0;
  size_t requests_ = 0;
  MemoryFileSystem current_;
  MemoryFileSystem reference_;
  FixedClock currentClock_{{2024, 6, 1}};
  FixedClock referenceClock_{{2024, 6, 1}};
};

TEST(HarvestReferenceTest, OddClassicLogsStoreWhatTheReferenceStores) {
  size_t records = 0;
  size_t requests = 0;
  for (uint64_t seed = 1; seed <= 300; ++seed) {
    Random r(seed);
    Settings settings;
    if (r.OneIn(8)) settings.fileRequestLog = "NONE";
    if (r.OneIn(8)) settings.extra.logFormat = LogFormatChoice::kClassic;
    TwoStores stores(settings);
    if (r.OneIn(3)) {
      // Every day ends a checkpoint interval.
      stores.clock(0).SetMonotonicStep(std::chrono::milliseconds(2000));
      stores.clock(1).SetMonotonicStep(std::chrono::milliseconds(2000));
    }
    const std::string first = OddClassicLog(r, 50 + r.Below(400));
    stores.Write("MQ.LOG", first);
    stores.HarvestAndCompare(seed, "classic seed " + std::to_string(seed));
    // Again with more lines: stored days are skipped, new ones stored.
    stores.Write("MQ.LOG", first + OddClassicLog(r, r.Below(200)));
    stores.HarvestAndCompare(seed + 1000, "classic rerun seed " + std::to_string(seed));
    records += stores.records();
    requests += stores.requests();
  }
  // Enough to mean something.
  EXPECT_GT(records, 3000u);
  EXPECT_GT(requests, 300u);
}

TEST(HarvestReferenceTest, SumsPastTheExactRangeStoreWhatTheReferenceStores) {
  for (uint64_t seed = 1; seed <= 60; ++seed) {
    Random r(seed);
    TwoStores stores{Settings()};
    stores.Write("MQ.LOG", HeavySumsLog(r, 20 + r.Below(600)));
    stores.HarvestAndCompare(seed, "heavy sums seed " + std::to_string(seed));
    ASSERT_GT(stores.records(), 0u);
  }
}

TEST(HarvestReferenceTest, OddBinkdLogsStoreWhatTheReferenceStores) {
  size_t records = 0;
  for (uint64_t seed = 1; seed <= 200; ++seed) {
    Random r(seed);
    Settings settings;
    settings.logFile = "binkd.log";
    if (r.OneIn(4)) settings.extra.logFormat = LogFormatChoice::kBinkd;
    if (r.OneIn(6)) settings.logFile = "";  // standard input: copied aside
    TwoStores stores(settings);
    const std::string log = OddBinkdLog(r, 50 + r.Below(500));
    stores.Write(settings.logFile, log);
    stores.SetModificationDate("binkd.log", {2024, static_cast<int>(1 + r.Below(12)), 15});
    stores.HarvestAndCompare(seed, "binkd seed " + std::to_string(seed));
    stores.Write(settings.logFile, log + OddBinkdLog(r, r.Below(200)));
    stores.HarvestAndCompare(seed + 1000, "binkd rerun seed " + std::to_string(seed));
    records += stores.records();
  }
  EXPECT_GT(records, 3000u);
}

TEST(HarvestReferenceTest, SeveralLogsOfBothFormatsStoreWhatTheReferenceStores) {
  for (uint64_t seed = 1; seed <= 30; ++seed) {
    Random r(seed);
    Settings settings;
    settings.extra.logs = {"logs/*"};
    TwoStores stores(settings);
    stores.Write("logs/a.log", OddClassicLog(r, 100 + r.Below(200)));
    stores.Write("logs/b.log", OddClassicLog(r, 100 + r.Below(200)));
    stores.Write("logs/binkd.log", OddBinkdLog(r, 100 + r.Below(300)));
    stores.SetModificationDate("logs/binkd.log", {2024, 5, 30});
    stores.HarvestAndCompare(seed, "several logs seed " + std::to_string(seed));
  }
}

// A binkd log rotated at random lines into several, some compressed: the
// running day carries from one log to the next.
TEST(HarvestReferenceTest, RotatedBinkdLogsStoreWhatTheReferenceStores) {
  size_t records = 0;
  for (uint64_t seed = 1; seed <= 60; ++seed) {
    Random r(seed);
    Settings settings;
    settings.extra.logs = {"binkd*"};
    TwoStores stores(settings);
    const std::string log = OddBinkdLog(r, 100 + r.Below(400));
    std::vector<size_t> cuts = {0, log.size()};
    for (uint64_t n = 1 + r.Below(3); n > 0; --n) {
      const size_t at = log.find('\n', r.Below(log.size()));
      if (at != std::string::npos) cuts.push_back(at + 1);
    }
    std::sort(cuts.begin(), cuts.end());
    const int month = static_cast<int>(1 + r.Below(12));
    for (size_t i = 0; i + 1 < cuts.size(); ++i) {
      const std::string part = log.substr(cuts[i], cuts[i + 1] - cuts[i]);
      // binkd.3.gz, binkd.2, binkd.1, binkd: oldest first by their names too.
      const size_t age = cuts.size() - 2 - i;
      std::string name = age == 0 ? "binkd" : "binkd." + std::to_string(age);
      if (age > 1 && r.OneIn(2)) {
        name += ".gz";
        stores.Write(name, Gzip(part));
      } else {
        stores.Write(name, part);
      }
      stores.SetModificationDate(name, {2024, month, static_cast<int>(1 + i)});
    }
    stores.HarvestAndCompare(seed, "rotated binkd seed " + std::to_string(seed));
    records += stores.records();
  }
  EXPECT_GT(records, 500u);
}

// The generators' logs, realistic, dense and binkd's, with a few bytes
// changed here and there.
TEST(HarvestReferenceTest, GeneratedLogsStoreWhatTheReferenceStores) {
  for (uint64_t seed = 1; seed <= 6; ++seed) {
    Random r(seed);
    LogGeneratorOptions options;
    options.seed = seed;
    options.systemCount = 60;
    options.dense = seed % 2 == 0;
    options.longFileNames = true;
    std::string classic = GenerateLog(options, 400u << 10);
    std::string binkd = GenerateBinkdLog(options, 400u << 10);
    for (std::string* log : {&classic, &binkd}) {
      const char kOdd[] = {'\r', '\n', '\x1A', '.', 'b', '1', ':', ' ', 'e', '-'};
      for (int i = 0; i < 200; ++i) (*log)[r.Below(log->size())] = r.Pick(kOdd);
    }
    for (const bool isBinkd : {false, true}) {
      Settings settings;
      settings.logFile = isBinkd ? "binkd" : "MQ.LOG";
      TwoStores stores(settings);
      stores.Write(settings.logFile, isBinkd ? binkd : classic);
      stores.HarvestAndCompare(seed, std::string(isBinkd ? "binkd" : "classic") +
                                         " generated seed " + std::to_string(seed));
      stores.HarvestAndCompare(seed + 1, "rerun of the same");
    }
  }
}

}  // namespace
}  // namespace lumatrak::testing
