// Arbitrary bytes as a compressed log: reading them either gives text or
// stops with the damaged-log error, never anything else; and any bytes,
// compressed, read back exactly, in any size of read.
#include <zlib.h>

#include <cstdint>
#include <string>

#include "fuzz/stored_check.h"
#include "harvest/harvest_log.h"
#include "platform/console.h"
#include "platform/fatal_io_error.h"
#include "platform/gzip_file.h"
#include "platform/memory_file_system.h"
#include "settings/settings.h"

using namespace lumatrak;

namespace {

std::string Compress(const std::string& text, int level) {
  z_stream stream{};
  if (deflateInit2(&stream, level, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    __builtin_trap();
  }
  std::string out(deflateBound(&stream, static_cast<uLong>(text.size())), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  stream.avail_in = static_cast<uInt>(text.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  if (deflate(&stream, Z_FINISH) != Z_STREAM_END) __builtin_trap();
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

std::string ReadAll(MemoryFileSystem& fs, const std::string& name, size_t chunk) {
  int error = 0;
  GzipFile file(fs.Open(name, OpenMode::kRead, &error));
  std::string text;
  std::string buffer(chunk, '\0');
  while (const size_t got = file.Read(buffer.data(), chunk)) text.append(buffer, 0, got);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  MemoryFileSystem fs;
  fs.WriteFile("binkd.2.gz", bytes);
  fs.SetModificationDate("binkd.2.gz", {2025, 1, 5});
  try {
    ReadAll(fs, "binkd.2.gz", 1 + size % 4096);
  } catch (const FatalIoError& e) {
    if (e.number() != kExitDamagedCompressedLog) __builtin_trap();
  }

  RecordingConsole console;
  FixedClock clock({2025, 6, 1});
  Platform platform{fs, console, clock};
  Settings settings;
  settings.extra.logs = {"binkd*"};
  try {
    HarvestLog(platform, settings);
  } catch (const FatalIoError& e) {
    if (e.number() != kExitDamagedCompressedLog) __builtin_trap();
  }
  // Whether the damage stopped it or not, what was stored is whole.
  fuzzing::CheckIndexes(fs);

  fs.WriteFile("whole.gz", Compress(bytes, size % 10));
  if (ReadAll(fs, "whole.gz", 1 + size % 300) != bytes) __builtin_trap();
  return 0;
}
