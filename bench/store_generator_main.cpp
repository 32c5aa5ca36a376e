// Writes a generated hub's store into a directory, for timing the report on
// the real binary: see report_throughput.sh.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/fatal_io_error.h"
#include "platform/posix_file_system.h"
#include "store_generator.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: %s DIRECTORY [YEARS]\n", argv[0]);
    return 2;
  }
  if (chdir(argv[1]) != 0) {
    std::fprintf(stderr, "%s: %s\n", argv[1], std::strerror(errno));
    return 1;
  }
  lumatrak::StoreGeneratorOptions options;
  if (argc == 3) options.years = std::atoi(argv[2]);
  try {
    lumatrak::PosixFileSystem fs;
    const int64_t records = lumatrak::GenerateStore(fs, options);
    std::printf("%lld records\n", static_cast<long long>(records));
  } catch (const lumatrak::FatalIoError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
