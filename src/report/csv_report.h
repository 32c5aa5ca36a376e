#pragma once

#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/replaced_file.h"
#include "report/report_model.h"
#include "report/row_field_texts.h"

namespace lumatrak {

// The stored days as CSV (RFC 4180, CR LF line ends): a header row, then one
// row per day and system that passes the address lists, in date then
// address order, as the walk hands them on:
//   date,address,bytes_sent,bytes_received,seconds_sent,seconds_received,
//     sessions_in_ok,sessions_in_failed,sessions_out_ok,sessions_out_failed,
//     calls_unanswered,files_sent,files_received,seconds_online
//   1994-03-14,1:234/56.7,900,61440,3,59,1,0,2,1,0,4,1,312
// (the header is one line). The link figures are empty where the day does
// not know them: a day stored before they were kept, or a log that does not
// tell them.
// Dates are ISO 8601 with four-digit years (two-digit years 69 to 99 are
// 1969 to 1999, the others 2000 to 2068); the address always has its point;
// byte counts are the stored values exactly (whole numbers as digits, others
// as the shortest decimal equal to them); seconds are whole numbers. The file
// replaces an existing one whole; "" is standard output. A range with nothing
// stored gives the header row alone.
class CsvReport : public DayRowSink {
 public:
  static constexpr char kHeader[] =
      "date,address,bytes_sent,bytes_received,seconds_sent,seconds_received,"
      "sessions_in_ok,sessions_in_failed,sessions_out_ok,sessions_out_failed,"
      "calls_unanswered,files_sent,files_received,seconds_online\r\n";

  // Starts the file with its header row. Throws FatalIoError.
  CsvReport(FileSystem& fs, const std::string& name);

  void Row(const DayRow& row) override;

  // Puts the file in place of the old one. Throws FatalIoError; until it
  // returns, the old file stays.
  void Finish();

 private:
  // A row of whole numbers is at most 194 characters, and a number may be
  // written 24 characters past its end; texts are copied whole, beyond
  // their ends, since a fixed length copies quicker.
  static constexpr size_t kLongestRow = 256;

  ReplacedFile file_;
  // The date and each address with its comma.
  RowFieldTexts<31> texts_;
};

}  // namespace lumatrak
