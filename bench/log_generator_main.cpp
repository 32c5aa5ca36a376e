// Writes a generated mailer log of about the given size, for timing the
// harvest on logs larger than memory-held benchmarks can use; with --dense,
// a busy hub's log of mostly transfer lines; with --binkd, a binkd log.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "binkd_log_generator.h"
#include "log_generator.h"

namespace {

// "250000", "10M", "1G": bytes with an optional K, M or G (powers of 1024).
bool ParseSize(const char* text, size_t* size) {
  char* end = nullptr;
  errno = 0;
  const unsigned long long value = std::strtoull(text, &end, 10);
  if (errno != 0 || end == text) return false;
  unsigned long long unit = 1;
  if (*end == 'K' || *end == 'k') unit = 1ull << 10;
  if (*end == 'M' || *end == 'm') unit = 1ull << 20;
  if (*end == 'G' || *end == 'g') unit = 1ull << 30;
  if (unit != 1) ++end;
  if (*end != '\0') return false;
  *size = static_cast<size_t>(value * unit);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  size_t size = 0;
  const bool binkd = argc > 1 && std::strcmp(argv[argc - 1], "--binkd") == 0;
  const bool dense = argc > 1 && std::strcmp(argv[argc - 1], "--dense") == 0;
  if (binkd || dense) --argc;
  if (argc < 3 || argc > 4 || !ParseSize(argv[1], &size)) {
    std::fprintf(stderr, "usage: %s SIZE[K|M|G] FILE [SEED] [--binkd | --dense]\n", argv[0]);
    return 2;
  }
  lumatrak::LogGeneratorOptions options;
  if (dense) {
    options.dense = true;
    options.sessionsPerDay = 1500;
  }
  if (argc == 4) options.seed = std::strtoull(argv[3], nullptr, 10);
  std::FILE* file = std::fopen(argv[2], "wb");
  if (file == nullptr) {
    std::fprintf(stderr, "%s: %s\n", argv[2], std::strerror(errno));
    return 1;
  }
  lumatrak::LogGenerator generator(options);
  lumatrak::BinkdLogGenerator binkd_generator(options);
  std::string chunk;
  size_t written = 0;
  while (written < size) {
    chunk.clear();
    while (chunk.size() < (size_t{1} << 20) && written + chunk.size() < size) {
      if (binkd) {
        binkd_generator.AppendDay(&chunk);
      } else {
        generator.AppendDay(&chunk);
      }
    }
    if (std::fwrite(chunk.data(), 1, chunk.size(), file) != chunk.size()) {
      std::fprintf(stderr, "%s: %s\n", argv[2], std::strerror(errno));
      return 1;
    }
    written += chunk.size();
  }
  if (std::fclose(file) != 0) {
    std::fprintf(stderr, "%s: %s\n", argv[2], std::strerror(errno));
    return 1;
  }
  return 0;
}
