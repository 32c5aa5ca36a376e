/*
 * Sorts file names into the statistics files of each two-digit year, by name alone: no file is
 * opened. ListYearFiles lists the directory and passes the names to GroupYearFiles, which has
 * ReadStoreFileName take each one apart and gathers the matches under their year. Differing
 * spellings of one file are all kept, so that the caller can detect them.
 */
#include "store/store_files.h"

#include <algorithm>
#include <map>
#include <string_view>

#include "platform/fatal_io_error.h"
#include "platform/name_resolution.h"
#include "store/year_file_name.h"

namespace lumatrak {
namespace {

enum class StoreFileKind { kNone, kIndex, kData, kLinks };

// The kind and two-digit year of a store file's name, as YearFileName
// spells them (ignoring case): "LMTRK", the year without leading zeros,
// the extension.
StoreFileKind ReadStoreFileName(const std::string& name, int* year) {
  constexpr std::string_view kPrefix = "LMTRK";
  constexpr size_t kExtensionSize = 4;
  // Ten or eleven characters pass: 5 of prefix, 1 or 2 digits, 4 of extension. The length is
  // tested first because the substr calls and digits[0] below rely on it.
  if (name.size() < kPrefix.size() + 1 + kExtensionSize ||
      name.size() > kPrefix.size() + 2 + kExtensionSize ||
      !EqualsIgnoringCase(std::string_view(name).substr(0, kPrefix.size()), kPrefix)) {
    return StoreFileKind::kNone;
  }
  const std::string_view digits =
      std::string_view(name).substr(kPrefix.size(), name.size() - kPrefix.size() - kExtensionSize);
  for (const char c : digits) {
    if (c < '0' || c > '9') return StoreFileKind::kNone;
  }
  // LMTRK0 with an extension is year 0, but 00 to 09 are refused, so each year has just one digit
  // form.
  if (digits.size() == 2 && digits[0] == '0') return StoreFileKind::kNone;
  const std::string_view extension = std::string_view(name).substr(name.size() - kExtensionSize);
  *year = digits.size() == 1 ? digits[0] - '0' : (digits[0] - '0') * 10 + (digits[1] - '0');
  if (EqualsIgnoringCase(extension, kIndexExtension)) return StoreFileKind::kIndex;
  if (EqualsIgnoringCase(extension, kReportDataExtension)) return StoreFileKind::kData;
  if (EqualsIgnoringCase(extension, kLinkExtension)) return StoreFileKind::kLinks;
  // The year has been written by now even though the name is refused, so callers must look at the
  // kind first.
  return StoreFileKind::kNone;
}

}  // namespace

std::vector<YearFiles> GroupYearFiles(const std::vector<std::string>& names) {
  // The map's key order makes the result ascend by year.
  std::map<int, YearFiles> years;
  for (const std::string& name : names) {
    int year = 0;
    switch (ReadStoreFileName(name, &year)) {
      case StoreFileKind::kIndex:
        years[year].indexNames.push_back(name);
        break;
      case StoreFileKind::kData:
        years[year].dataNames.push_back(name);
        break;
      case StoreFileKind::kLinks:
        years[year].linkNames.push_back(name);
        break;
      case StoreFileKind::kNone:
        break;
    }
  }
  std::vector<YearFiles> found;
  for (auto& [year, files] : years) {
    if (files.indexNames.empty() && files.dataNames.empty()) continue;
    files.year = year;
    // Sorting makes the first name, which YearChecker takes, independent of the listing's order.
    std::sort(files.indexNames.begin(), files.indexNames.end());
    std::sort(files.dataNames.begin(), files.dataNames.end());
    std::sort(files.linkNames.begin(), files.linkNames.end());
    found.push_back(std::move(files));
  }
  return found;
}

std::vector<YearFiles> ListYearFiles(FileSystem& fs) {
  std::vector<std::string> names;
  int error = 0;
  // Since a failed listing throws, an empty result means that no year was found.
  if (!fs.ListFiles("", &names, &error)) throw FatalIoError::FromErrno(".", "list", error);
  return GroupYearFiles(names);
}

}  // namespace lumatrak
