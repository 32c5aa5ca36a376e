/*
 * Runs whole days through a DayParser, which hands each added line to the function given at Open
 * and parses away from the caller. A day goes through Open, Add and Close, and its ParsedDay may
 * be read only after Wait on the ticket from Close. A day still open can instead be taken back and
 * finished by the caller. KeepLine stands in for a real log's parser and stores its input, so
 * lost, doubled or reordered lines show in the entries.
 */
#include "harvest/day_parser.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/line_reader.h"
#include "platform/memory_file_system.h"

namespace lumatrak {
namespace {

// Keeps every line as a request entry of its day; "net N" selects system
// 1:N/0 and "boom" fails.
void KeepLine(std::string_view line, DayParse& day) {
  if (line == "boom") throw std::runtime_error("cannot parse");
  if (line.starts_with("net ")) {
    day.tally.Select(
        NodeAddress{1, static_cast<uint16_t>(std::stoi(std::string(line.substr(4)))), 0, 0});
  }
  // Reached by "net" lines too, so the entries hold every line of the day except a failing one.
  day.requests.Append(line);
}

std::string Entries(const std::vector<std::string>& lines) {
  std::string entries;
  for (const std::string& line : lines) entries += line + "\r\n";
  return entries;
}

class DayParserTest : public testing::Test {
 protected:
  MemoryFileSystem fs_;
  const std::string requestLog_ = "FREQ.LST";
  // Declared last because members are built in this order and the parser is given the two above.
  DayParser parser_{fs_, requestLog_};
};

// Days of every size: empty of lines, within a batch, across many batches
// and past what may wait for the parsing thread (lines of 0 to 510 bytes, as
// a log's reader gives a long binkd line).
TEST_F(DayParserTest, DaysAreParsedInTheOrderAddedAndEndedWhereTheCallerWaits) {
  const std::vector<size_t> lineCounts = {0, 3, 2'000, 30'000};
  std::vector<std::vector<std::string>> days;
  // Sized before the first Close, which is given a pointer into it; growing the vector later would
  // move the results away.
  std::vector<ParsedDay> parsed(lineCounts.size());
  std::vector<DayParser::Ticket> tickets;
  for (size_t d = 0; d < lineCounts.size(); ++d) {
    parser_.Open({1, static_cast<uint8_t>(d + 1), 24}, &KeepLine);
    std::vector<std::string>& lines = days.emplace_back();
    for (size_t i = 0; i < lineCounts[d]; ++i) {
      if (i % 7 == 0) {
        // Line numbers divisible by 7 take five nets in turn: 0, 7, 14, 21 and 28 give 100, 102,
        // 104, 101 and 103. Three lines therefore make one record, and the long days five.
        lines.push_back("net " + std::to_string(100 + i % 5));
      } else {
        lines.push_back(
            std::string(i % (LineReader::kMaxHeadAndTail + 1), static_cast<char>('a' + i % 26)));
      }
      parser_.Add(lines.back());
    }
    tickets.push_back(parser_.Close(&parsed[d]));
  }
  for (size_t d = 0; d < lineCounts.size(); ++d) {
    parser_.Wait(tickets[d]);
    // Compared inside EXPECT_TRUE so that a failure names the day and does not print millions of
    // bytes.
    EXPECT_TRUE(parsed[d].entries == Entries(days[d])) << "day " << d;
    EXPECT_EQ(parsed[d].records.size(), lineCounts[d] == 0 ? 0u : lineCounts[d] < 10 ? 1u : 5u);
  }
  EXPECT_TRUE(parser_.NearlyIdle());
}

TEST_F(DayParserTest, TheOpenDayGoesBackWithEveryLineAddedToIt) {
  parser_.Open({3, 14, 94}, &KeepLine);
  parser_.Add("net 7");
  parser_.Add("first");
  DayParse mine(fs_, requestLog_);
  // Takes the place of Close: there is no ticket, and the day's date, selected system and entries
  // go on in the caller's own DayParse.
  parser_.TakeOpenDay(mine);
  ASSERT_NE(mine.tally.current(), nullptr);
  EXPECT_EQ(mine.tally.current()->address.net, 7);
  EXPECT_EQ(mine.state.currentDay, (DateTriple{3, 14, 94}));
  KeepLine("second", mine);
  ParsedDay ended;
  mine.EndInto(ended);
  EXPECT_EQ(ended.entries, Entries({"net 7", "first", "second"}));
  EXPECT_EQ(ended.records.size(), 1u);
}

TEST_F(DayParserTest, AFailureIsThrownFromTheWaitAndFromThen) {
  ParsedDay parsed;
  parser_.Open({1, 1, 24}, &KeepLine);
  parser_.Add("boom");
  const DayParser::Ticket ticket = parser_.Close(&parsed);
  EXPECT_THROW(parser_.Wait(ticket), std::runtime_error);
  parser_.Open({1, 2, 24}, &KeepLine);
  parser_.Add("fine");
  // The line itself is fine; the failure of the day before is what Close throws again.
  EXPECT_THROW(parser_.Close(&parsed), std::runtime_error);
}

}  // namespace
}  // namespace lumatrak
