// A report over a long range must stay fast: ten years of a hub's stored
// days are read in large sequential blocks and merged without a search per
// record; the CSV and the web page come from the same walk; and the address
// lists are looked up, never scanned.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "filters/address_filters.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/posix_file_system.h"
#include "report/csv_report.h"
#include "report/report_model.h"
#include "report/run_report.h"
#include "settings/settings.h"
#include "store/statistics_store.h"
#include "store/system_list.h"
#include "store_generator.h"

namespace lumatrak {
namespace {

constexpr int kFirstYear = 90;
constexpr int kYears = 10;

// The screen of a report that nobody watches.
class NullConsole : public Console {
 public:
  void Clear() override {}
  void WriteLine(std::string_view) override {}
};

// Ten years of a hub (336 stored days a year, 1,000 systems a day out of
// 5,000) in a temporary directory, which the process works in; built once,
// removed at exit.
class TenYearStore {
 public:
  TenYearStore() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/lumatrak-bench-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    dir_ = pattern;
    char previous[4096];
    if (getcwd(previous, sizeof previous) == nullptr || chdir(dir_.c_str()) != 0) {
      throw std::runtime_error("cannot work in " + dir_);
    }
    previous_ = previous;
    records_ = GenerateStore(fs_, {.firstYear = kFirstYear, .years = kYears});
  }

  ~TenYearStore() {
    if (chdir(previous_.c_str()) != 0) return;
    if (DIR* d = opendir(dir_.c_str())) {
      while (dirent* entry = readdir(d)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") unlink((dir_ + "/" + name).c_str());
      }
      closedir(d);
    }
    rmdir(dir_.c_str());
  }

  FileSystem& fs() { return fs_; }
  int64_t records() const { return records_; }

 private:
  PosixFileSystem fs_;
  std::string dir_;
  std::string previous_;
  int64_t records_ = 0;
};

TenYearStore& Store() {
  static TenYearStore store;
  return store;
}

// The report over the ten years with the outputs the settings name; the
// three benchmarks below run side by side, so their times compare directly
// (bench/report_throughput.sh sets them beside `cat` of the day data).
void ReportTenYears(benchmark::State& state, const Settings& outputs) {
  TenYearStore& store = Store();
  NullConsole screen;
  FixedClock clock({2000, 6, 1});
  Platform platform{store.fs(), screen, clock};
  const AddressFilters filters;
  for (auto _ : state) {
    Settings settings = outputs;
    settings.screen = "NO";
    settings.startDate = {1, 1, kFirstYear};
    settings.endDate = {12, 31, kFirstYear + kYears - 1};
    RunReport(platform, settings, filters);
  }
  state.counters["records"] = static_cast<double>(store.records());
  state.SetItemsProcessed(state.iterations() * store.records());
}

void BM_ReportTenYears(benchmark::State& state) {
  Settings settings;
  settings.reportFile = "REPORT.TXT";
  ReportTenYears(state, settings);
}
BENCHMARK(BM_ReportTenYears)->Unit(benchmark::kMillisecond);

void BM_CsvTenYears(benchmark::State& state) {
  Settings settings;
  settings.extra.csvFile = "report.csv";
  ReportTenYears(state, settings);
}
BENCHMARK(BM_CsvTenYears)->Unit(benchmark::kMillisecond);

// Files whose bytes go nowhere: what is left of writing the CSV is making it.
class DiscardingFile : public File {
 public:
  size_t Read(char*, size_t) override { return 0; }
  void Write(const char*, size_t) override {}
  void Seek(uint64_t) override {}
  uint64_t Size() override { return 0; }
  void Truncate(uint64_t) override {}
  void Sync() override {}
  void Close() override {}
  const std::string& name() const override { return name_; }

 private:
  std::string name_ = "discarded";
};

class DiscardingFileSystem : public FileSystem {
 public:
  using FileSystem::Open;
  std::unique_ptr<File> Open(const std::string&, OpenMode, OpenOutcome*) override {
    return std::make_unique<DiscardingFile>();
  }
  void Rename(const std::string&, const std::string&) override {}
  void Remove(const std::string&) override {}
  void SyncDirectoryOf(const std::string&) override {}
  std::unique_ptr<FileLock> LockFile(const std::string&) override { return nullptr; }
};

// The CSV's own work, the walk and the text, without the disk (the fake
// file system of the tests is no yardstick here: it copies a growing file
// in memory). BM_CsvTenYears takes the time of writing the bytes and forcing
// them to the disk too.
void BM_CsvTenYearsDiscarded(benchmark::State& state) {
  TenYearStore& store = Store();
  DiscardingFileSystem nowhere;
  const AddressFilters filters;
  for (auto _ : state) {
    CsvReport csv(nowhere, "report.csv");
    BuildReportModel(store.fs(), {1, 1, kFirstYear}, {12, 31, kFirstYear + kYears - 1}, filters,
                     &csv);
    csv.Finish();
  }
  state.SetItemsProcessed(state.iterations() * store.records());
}
BENCHMARK(BM_CsvTenYearsDiscarded)->Unit(benchmark::kMillisecond);

void BM_HtmlTenYears(benchmark::State& state) {
  Settings settings;
  settings.extra.htmlFile = "report.html";
  ReportTenYears(state, settings);
}
BENCHMARK(BM_HtmlTenYears)->Unit(benchmark::kMillisecond);

// 50,000 systems against lists of 100,000 entries each.
void BM_PassesAddressFilters(benchmark::State& state) {
  std::mt19937 random(11);
  const auto field = [&] { return static_cast<uint16_t>(random() % 3000); };
  AddressFilters filters;
  while (filters.exclusiveList.count() < 100000) {
    InsertPattern(filters.exclusiveList,
                  {static_cast<uint8_t>(1 + random() % 4), field(), field(), WILDCARD});
  }
  while (filters.ignoreList.count() < 100000) {
    InsertPattern(filters.ignoreList, {static_cast<uint8_t>(1 + random() % 4), field(), field(),
                                       static_cast<uint16_t>(random() % 3)});
  }
  std::vector<NodeAddress> systems;
  for (int i = 0; i < 50000; ++i) {
    systems.push_back({static_cast<uint8_t>(1 + random() % 4), field(), field(), 0});
  }
  for (auto _ : state) {
    int passed = 0;
    for (const NodeAddress& a : systems) passed += PassesAddressFilters(a, filters);
    benchmark::DoNotOptimize(passed);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(systems.size()));
}
BENCHMARK(BM_PassesAddressFilters)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumatrak
