#pragma once

#include <string>
#include <string_view>

namespace lumatrak {

inline constexpr char kIndexExtension[] = ".IDX";
// The harvest and the report spell the day data file's extension
// differently; names are matched ignoring case, so both reach one file.
inline constexpr char kHarvestDataExtension[] = ".Dat";
inline constexpr char kReportDataExtension[] = ".DAT";
// The link figures kept beside the day data, record for record.
inline constexpr char kLinkExtension[] = ".LNK";

// The file the harvest locks while it changes the store; created when
// missing and never removed.
inline constexpr char kStoreLockFile[] = "LMTRK.LCK";

// "LMTRK" + the two-digit year without leading zeros + the extension:
// LMTRK95.IDX, LMTRK7.Dat, LMTRK0.IDX.
std::string YearFileName(int year, std::string_view extension);

}  // namespace lumatrak
