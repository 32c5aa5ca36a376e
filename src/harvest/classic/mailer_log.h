#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "harvest/day_scan.h"
#include "store/year_index.h"

namespace lumatrak {

// Reads the lines of the mailer's own log: each line starts with its date
// (mm/dd/yy) and time in 16 characters; address lines select a system,
// "-S: " and "-R: " lines book a transfer, "File(s) requested: " and the
// line after it make a request entry.
class MailerLog {
 public:
  explicit MailerLog(DayScan& scan) : scan_(scan) {}

  // Whether the lines that start with the 8 bytes of *word are passed over
  // (they are dated on a day not harvested); ScanLine need not see them.
  bool PassesOver(uint64_t* word) const { return !harvesting_ && dater_.Word(word); }

  // One line as read from the log.
  void ScanLine(std::string_view line) {
    // The lines of a day start with the same bytes: the day scan answers
    // them as it answered the first (a repeated date changes nothing there).
    if (!dater_.SameStart(line)) {
      const DateTriple date = dater_.Date(line);
      harvesting_ = scan_.EnterLine(date);
      aside_ = harvesting_ ? scan_.aside() : nullptr;
      // Who called and how a session ended, this log does not say.
      if (harvesting_) scan_.links().known = LinkFigures::kContacts | LinkFigures::kFiles;
      dated_ = YearIndex::InRange(date.month, date.day);
    }
    if (!harvesting_) {
      if (dated_) NoteSelection(line);
      return;
    }
    if (aside_ != nullptr) {
      aside_->Add(line);
    } else {
      ParseLine(line, scan_.day());
    }
  }

  // The lines PassesOver let the reader pass, with their line ends: the
  // last of them that names a system selects it for the days after.
  void Passed(std::string_view lines);

  // Books a harvested line into its day: on whichever thread parses the day.
  static void ParseLine(std::string_view line, DayParse& day);

 private:
  // ParseDate of a line, remembering the last result for lines that start
  // with the same bytes.
  class LineDater {
   public:
    DateTriple Date(std::string_view line);
    // The 8 bytes of the last valid date read, when it was read from 8.
    bool Word(uint64_t* word) const {
      if (span_ != kWord) return false;
      std::memcpy(word, bytes_, kWord);
      return true;
    }
    // Whether the line starts with the bytes of the last valid date read.
    bool SameStart(std::string_view line) const {
      if (span_ == kWord && line.size() >= kWord) {
        uint64_t a;
        uint64_t b;
        std::memcpy(&a, line.data(), kWord);
        std::memcpy(&b, bytes_, kWord);
        return a == b;
      }
      return SameStartSlowly(line);
    }

   private:
    static constexpr size_t kMaxSpan = 16;
    static constexpr size_t kWord = 8;  // "03/14/94": one load and compare

    bool SameStartSlowly(std::string_view line) const;
    static size_t Span(std::string_view line);

    DateTriple date_;
    size_t span_ = 0;
    char bytes_[kMaxSpan];
  };

  // A line not harvested that names a system selects it for the next day.
  void NoteSelection(std::string_view line);

  DayScan& scan_;
  LineDater dater_;
  bool dated_ = false;          // the last date read has a place in the index
  bool harvesting_ = false;     // what the day scan said of the last date
  DayParser* aside_ = nullptr;  // where the harvested day's lines go, unless here
};

}  // namespace lumatrak
