// The harvest must stream a log of gigabytes near the speed of reading it:
// these compare a full harvest, a rerun over stored days and the bare line
// reader on the same generated log, all in memory.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "harvest/classic/mailer_log.h"
#include "harvest/day_parse.h"
#include "harvest/harvest_log.h"
#include "log_generator.h"
#include "platform/console.h"
#include "platform/line_reader.h"
#include "platform/memory_file_system.h"
#include "settings/settings.h"
#include "text/date.h"

namespace lumatrak {
namespace {

const std::string& Log(size_t megabytes) {
  static std::string log;
  if (log.size() < (megabytes << 20)) log = GenerateLog({}, megabytes << 20);
  return log;
}

void Harvest(MemoryFileSystem& fs) {
  RecordingConsole console;
  FixedClock clock({2090, 1, 1});
  Platform platform{fs, console, clock};
  HarvestLog(platform, Settings{});
}

void BM_HarvestNewLog(benchmark::State& state) {
  const std::string& log = Log(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    MemoryFileSystem fs;
    fs.WriteFile("MQ.LOG", log);
    state.ResumeTiming();
    Harvest(fs);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * log.size()));
}
BENCHMARK(BM_HarvestNewLog)->Arg(16)->Unit(benchmark::kMillisecond);

// A rerun: every day is stored already, so each line is only dated.
void BM_HarvestStoredLog(benchmark::State& state) {
  const std::string& log = Log(static_cast<size_t>(state.range(0)));
  MemoryFileSystem fs;
  fs.WriteFile("MQ.LOG", log);
  Harvest(fs);
  for (auto _ : state) Harvest(fs);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * log.size()));
}
BENCHMARK(BM_HarvestStoredLog)->Arg(16)->Unit(benchmark::kMillisecond);

// Times `pass` over the generated log, read from memory by a LineReader
// with the given Ctrl-Z rule: pass(reader, fs) once an iteration.
template <typename Pass>
void TimeLinePasses(benchmark::State& state, CtrlZ ctrlZ, Pass pass) {
  const std::string& log = Log(static_cast<size_t>(state.range(0)));
  MemoryFileSystem fs;
  fs.WriteFile("MQ.LOG", log);
  for (auto _ : state) {
    int error = 0;
    auto file = fs.Open("MQ.LOG", OpenMode::kRead, &error);
    LineReader reader(*file, LineReader::kDefaultBuffer, ctrlZ);
    pass(reader, fs);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * log.size()));
}

void CountLines(LineReader& reader, FileSystem&) {
  std::string_view line;
  size_t lines = 0;
  while (reader.ReadLine(&line)) ++lines;
  benchmark::DoNotOptimize(lines);
}

// The floor: reading the lines and nothing else.
void BM_ReadLinesOnly(benchmark::State& state) {
  TimeLinePasses(state, CtrlZ::kEndsText, CountLines);
}
BENCHMARK(BM_ReadLinesOnly)->Arg(16)->Unit(benchmark::kMillisecond);

// The same with the log's Ctrl-Z rule, which looks at the end of each line.
void BM_ReadLogLinesOnly(benchmark::State& state) {
  TimeLinePasses(state, CtrlZ::kEndsTextOnlyAtTheEnd, CountLines);
}
BENCHMARK(BM_ReadLogLinesOnly)->Arg(16)->Unit(benchmark::kMillisecond);

// The parsing floor on one processor: every line read, dated and parsed,
// each day's records put in address order at its end, with no store, no
// request log and no second thread. Beside BM_ReadLogLinesOnly it shows
// what the parsing itself costs, which threads can at best share out.
void BM_ParseDaysOnly(benchmark::State& state) {
  TimeLinePasses(state, CtrlZ::kEndsTextOnlyAtTheEnd, [](LineReader& reader, FileSystem& fs) {
    DayParse day(fs, "FREQ.LST");
    ParsedDay parsed;
    uint64_t dateBytes = 0;
    size_t records = 0;
    std::string_view line;
    while (reader.ReadLine(&line)) {
      // A day's lines start with the same 8 bytes of date.
      uint64_t start = 0;
      std::memcpy(&start, line.data(), line.size() < 8 ? line.size() : 8);
      if (start != dateBytes) {
        dateBytes = start;
        day.EndInto(parsed);
        records += parsed.records.size();
        day.Start(ParseDate(line), Carry());
      }
      MailerLog::ParseLine(line, day);
    }
    day.EndInto(parsed);
    benchmark::DoNotOptimize(records + parsed.records.size());
  });
}
BENCHMARK(BM_ParseDaysOnly)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumatrak
