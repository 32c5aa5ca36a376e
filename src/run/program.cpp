#include "run/program.h"

#include <algorithm>
#include <cerrno>
#include <new>

#include "harvest/harvest_log.h"
#include "platform/exit_codes.h"
#include "platform/fatal_io_error.h"
#include "report/prometheus_file.h"
#include "report/run_report.h"
#include "run/store_check_text.h"
#include "run/store_listing.h"
#include "run/usage.h"
#include "settings/usage_error.h"

namespace lumatrak {
namespace {

// --list and --check only read the store: no harvest, no report, no lock.
int LookAtStore(FileSystem& fs, const LongSettings& extra, std::ostream& out) {
  if (extra.list) ListStore(fs, out);
  if (extra.list && extra.check) out << '\n';
  if (extra.check && !CheckStore(fs, out)) return kExitStoreDamaged;
  return 0;
}

}  // namespace

void LoadSettings(Platform& platform, const std::vector<std::string>& args, Settings& settings,
                  AddressFilters& filters) {
  ReadConfigurationFile(platform.fs, settings);
  ParseCommandLine(args, platform.clock, settings);
  LoadAddressFilters(platform.fs, settings, filters);
}

int RunProgram(const std::vector<std::string>& args, Platform& platform, std::ostream& out,
               std::ostream& err) {
  const auto has = [&](const char* flag) {
    return std::find(args.begin(), args.end(), flag) != args.end();
  };
  if (has("--help")) {
    out << UsageText();
    return 0;
  }
  if (has("--version")) {
    out << "lumatrak " << kVersion << "\n";
    return 0;
  }
  try {
    Settings settings;
    AddressFilters filters;
    LoadSettings(platform, args, settings, filters);
    if (settings.extra.list || settings.extra.check) {
      return LookAtStore(platform.fs, settings.extra, out);
    }
    // The harvest locks the store once it has something to write; the report
    // reads without the lock, as an index is only ever replaced whole.
    HarvestLog(platform, settings);
    RunReport(platform, settings, filters, err);
    // The whole store, whatever the range: a monitoring feed is fresh after
    // every harvest.
    if (settings.extra.prometheusFile != "NONE") {
      WritePrometheusFile(platform.fs, settings.extra.prometheusFile, err);
    }
    return 0;
  } catch (const UsageError& e) {
    // One line, whatever the arguments quoted in it hold.
    std::string message = e.what();
    for (char& c : message) {
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    }
    err << "lumatrak: " << message << " (see lumatrak --help)\n";
    return kExitUsage;
  } catch (const FatalIoError& e) {
    err << "lumatrak: " << e.what() << "\n";
    return e.number();
  } catch (const std::bad_alloc&) {
    err << "lumatrak: out of memory (error " << ENOMEM << ")\n";
    return ENOMEM;
  }
}

}  // namespace lumatrak
