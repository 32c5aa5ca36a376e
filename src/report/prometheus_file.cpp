/*
 * Sums the whole store before the replacement file is begun, so a read error while summing comes
 * before any output, then hands over the complete text in one Write and commits it.
 */
#include "report/prometheus_file.h"

#include "platform/replaced_file.h"
#include "report/once_warnings.h"
#include "report/prometheus_text.h"
#include "report/store_wide.h"
#include "report/stored_link_source.h"

namespace lumatrak {

void WritePrometheusFile(FileSystem& fs, const std::string& name, std::ostream& err) {
  OnceWarnings warnings(err);
  const Warn warn = [&warnings](const std::string& line) { warnings(line); };
  const StoreWideSums sums =
      SumWholeStore(fs, [&fs, &warn] { return MakeStoredLinkSource(fs, warn); });
  ReplacedFile file(fs, name);
  file.Write(PrometheusText(sums));
  file.Commit();
}

}  // namespace lumatrak
