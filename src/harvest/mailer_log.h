#pragma once

#include <string_view>

#include "harvest/day_scan.h"

namespace lumatrak {

// Reads the lines of the mailer's own log: each line starts with its date
// (mm/dd/yy) and time in 16 characters; address lines select a system,
// "-S: " and "-R: " lines book a transfer, "File(s) requested: " and the
// line after it make a request entry.
class MailerLog {
 public:
  explicit MailerLog(DayScan& scan) : scan_(scan) {}

  // One line as read from the log.
  void ScanLine(std::string_view line);

 private:
  // ParseDate of a line, remembering the last result for lines that start
  // with the same bytes.
  class LineDater {
   public:
    DateTriple Date(std::string_view line);

   private:
    static constexpr size_t kMaxSpan = 16;
    static constexpr size_t kWord = 8;  // "03/14/94": one load and compare

    bool SameStart(std::string_view line) const;
    static size_t Span(std::string_view line);

    DateTriple date_;
    size_t span_ = 0;
    char bytes_[kMaxSpan];
  };

  void ProcessHarvestedLine(std::string_view line);

  DayScan& scan_;
  LineDater dater_;
};

}  // namespace lumatrak
