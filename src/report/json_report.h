#pragma once

#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/replaced_file.h"
#include "report/report_model.h"
#include "report/row_field_texts.h"
#include "text/date.h"

namespace lumatrak {

// The range as one JSON document (RFC 8259), for programs:
//   {"lumatrak_json":1,
//   "range":{"start":"1997-01-05","end":"1997-01-31"},
//   "days":[
//   {"date":"1997-01-05","address":"1:234/56.7","bytes_sent":900,...},
//   ...],
//   "systems":[
//   {"address":"1:234/56.7","address_parts":{"zone":1,"net":234,"node":56,"point":7},...},
//   ...],
//   "totals":{"systems":2,"bytes_sent":...}}
// `lumatrak_json` is the format's version: it changes only when a field
// changes its meaning or goes, not when one is added. The days come first
// because they stream from the walk; systems and totals are known at its
// end. Days are in date then address order, systems in address order, both
// after the address lists. Each carries the traffic (bytes_sent,
// bytes_received, seconds_sent, seconds_received) and the link figures:
// contacts, sessions (an object of in_ok, in_failed, out_ok, out_failed,
// calls_unanswered and failed_refused, failed_timed_out, failed_password,
// failed_other), files (an object of sent and received) and seconds_online,
// each null where the stored days do not know it; a system also carries its
// last_seen date (null: none in the range). Byte counts are the stored
// values and the report's sums exactly (whole numbers as integers, others as
// the shortest decimal equal to them), as in the CSV. The file replaces an
// existing one whole; "" is standard output.
class JsonReport : public DayRowSink {
 public:
  // Starts the document with the version and the range. Throws FatalIoError.
  JsonReport(FileSystem& fs, const std::string& name, const DateTriple& start,
             const DateTriple& end);

  void Row(const DayRow& row) override;

  // Ends the document with the model's systems and totals and puts the file
  // in place of the old one. Throws FatalIoError; until it returns, the old
  // file stays.
  void Finish(const ReportModel& model);

 private:
  // A row of whole numbers and every figure known is below 512 characters;
  // numbers may be written 24 characters past their ends.
  static constexpr size_t kLongestRow = 640;

  ReplacedFile file_;
  bool firstRow_ = true;
  // The date and each address with its key and quotes.
  RowFieldTexts<48> texts_;
};

}  // namespace lumatrak
