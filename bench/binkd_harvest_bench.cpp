// The harvest of a binkd log reads it twice when days are new (the first
// pass finds the days and their years, the second books the harvested ones)
// and once when every day is stored: these compare both with the bare line
// reader on the same generated log, all in memory, and with the harvest of a
// log where one file in eight has a long name.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "binkd_log_generator.h"
#include "harvest/harvest_log.h"
#include "harvest/log_format.h"
#include "platform/console.h"
#include "platform/line_reader.h"
#include "platform/memory_file_system.h"
#include "settings/settings.h"

namespace lumatrak {
namespace {

const std::string& BinkdLog(size_t megabytes) {
  static std::string log;
  if (log.size() < (megabytes << 20)) log = GenerateBinkdLog({}, megabytes << 20);
  return log;
}

const std::string& BinkdLogOfLongNames(size_t megabytes) {
  static std::string log;
  LogGeneratorOptions options;
  options.longFileNames = true;
  if (log.size() < (megabytes << 20)) log = GenerateBinkdLog(options, megabytes << 20);
  return log;
}

void Harvest(MemoryFileSystem& fs) {
  RecordingConsole console;
  FixedClock clock({2090, 1, 1});
  Platform platform{fs, console, clock};
  Settings settings;
  settings.logFile = "binkd";
  HarvestLog(platform, settings);
}

void Write(MemoryFileSystem& fs, const std::string& log) {
  fs.WriteFile("binkd", log);
  fs.SetModificationDate("binkd", {2089, 12, 31});
}

void BM_HarvestNewBinkdLog(benchmark::State& state) {
  const std::string& log = BinkdLog(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    MemoryFileSystem fs;
    Write(fs, log);
    state.ResumeTiming();
    Harvest(fs);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * log.size()));
}
BENCHMARK(BM_HarvestNewBinkdLog)->Arg(16)->Unit(benchmark::kMillisecond);

// Long lines are read through, keeping their heads and tails.
void BM_HarvestNewBinkdLogOfLongNames(benchmark::State& state) {
  const std::string& log = BinkdLogOfLongNames(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    MemoryFileSystem fs;
    Write(fs, log);
    state.ResumeTiming();
    Harvest(fs);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * log.size()));
}
BENCHMARK(BM_HarvestNewBinkdLogOfLongNames)->Arg(16)->Unit(benchmark::kMillisecond);

// A rerun: every day is stored already, so the log is read once.
void BM_HarvestStoredBinkdLog(benchmark::State& state) {
  const std::string& log = BinkdLog(static_cast<size_t>(state.range(0)));
  MemoryFileSystem fs;
  Write(fs, log);
  Harvest(fs);
  for (auto _ : state) Harvest(fs);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * log.size()));
}
BENCHMARK(BM_HarvestStoredBinkdLog)->Arg(16)->Unit(benchmark::kMillisecond);

void BM_ReadBinkdLinesOnly(benchmark::State& state) {
  const std::string& log = BinkdLog(static_cast<size_t>(state.range(0)));
  MemoryFileSystem fs;
  Write(fs, log);
  for (auto _ : state) {
    int error = 0;
    auto file = fs.Open("binkd", OpenMode::kRead, &error);
    LineReader reader(*file);
    std::string_view line;
    size_t lines = 0;
    while (reader.ReadLine(&line)) ++lines;
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * log.size()));
}
BENCHMARK(BM_ReadBinkdLinesOnly)->Arg(16)->Unit(benchmark::kMillisecond);

// The same with the reader every log is read through: the log's Ctrl-Z
// rule and the tails of long lines.
void BM_ReadBinkdLogLinesOnly(benchmark::State& state) {
  const std::string& log = BinkdLog(static_cast<size_t>(state.range(0)));
  MemoryFileSystem fs;
  Write(fs, log);
  for (auto _ : state) {
    int error = 0;
    auto file = fs.Open("binkd", OpenMode::kRead, &error);
    const std::unique_ptr<LineReader> reader = MakeLogReader(*file, Reading::kInTurn);
    std::string_view line;
    size_t lines = 0;
    while (reader->ReadLine(&line)) ++lines;
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * log.size()));
}
BENCHMARK(BM_ReadBinkdLogLinesOnly)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumatrak
