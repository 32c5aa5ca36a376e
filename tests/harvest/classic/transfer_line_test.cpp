#include "harvest/classic/transfer_line.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "store/real6.h"

namespace lumatrak {
namespace {

constexpr int64_t kMaxSeconds = std::numeric_limits<int32_t>::max();
constexpr int64_t kMinSeconds = std::numeric_limits<int32_t>::min();

// A list with 1:234/56 selected, as after its address line.
class TransferLineTest : public ::testing::Test {
 protected:
  TransferLineTest() { list_.FindOrInsertSystem({1, 234, 56, 0}); }

  SystemTotals& current() { return *list_.current(); }
  static int64_t Bytes(const Real6& value) { return static_cast<int64_t>(value.Truncated()); }

  SystemList list_;
};

struct DurationCase {
  const char* text;  // the line text after the marker
  int64_t bytes;
  int64_t seconds;
};

TEST_F(TransferLineTest, BooksBytesAndDuration) {
  const DurationCase cases[] = {
      {"500b, 1:02:03, 148 cps", 500, 3723},
      {"500b, 12:34, 148 cps", 500, 754},
      {"500b, 00:00, 148 cps", 500, 1},  // every transfer counts for a second
      {"500b, 123:45:06, 1 cps", 500, 123 * 3600 + 45 * 60 + 6},
      {"500b, 12:34", 500, 754},   // no comma: the rest is the duration
      {"500b, 12 34,", 500, 754},  // any separator after the minutes
      {"0b, 00:07,", 0, 7},        // no bytes still books the time
      {"  500b, 00:07,", 500, 7},  // blanks before the number
      {"+500b, +1:02:03,", 500, 3723},
      {"999999999999b, 00:01,", 999999999999, 1},
      {"1099511627775b, 00:01,", 1099511627775, 1},  // 2^40 - 1, still exact
      {"5e3b, 00:01,", 5000, 1},
      {"500b, 2:34,", 0, 0},       // one minute digit
      {"500b, 1:2:03,", 0, 0},     // one minute digit after the hours
      {"500b, 00:12 secs", 0, 0},  // read as hours; the word is left over
      {"500b, 12:,", 0, 0},        // no seconds
      {"500b, 123456,", 0, 0},     // hours need a colon
      {"500b, ab:cd,", 0, 0},
      {"500 bytes, 00:01,", 0, 0},  // text before the "b" is not a number
      {"b, 00:01,", 0, 0},          // empty byte count
      {"500, 00:01,", 0, 0},        // no "b"
      {"", 0, 0},
  };
  for (const DurationCase& c : cases) {
    SystemList list;
    list.FindOrInsertSystem({1, 2, 3, 0});
    AddSentLine(list, std::string("TX -S: ") + c.text);
    const SystemTotals& totals = *list.current();
    EXPECT_EQ(Bytes(totals.bytesSent), c.bytes) << c.text;
    EXPECT_EQ(totals.sendSeconds, c.seconds) << c.text;
    EXPECT_TRUE(totals.bytesReceived.IsZero()) << c.text;
    EXPECT_EQ(totals.receiveSeconds, 0) << c.text;
  }
}

TEST_F(TransferLineTest, AFullStopAnywhereIgnoresTheLine) {
  for (const char* text : {"TX -S: 500.0b, 00:01, 1 cps", "TX -S: 500b, 00:01, 1 cps.",
                           "T.X-S: 500b, 00:01, 1 cps", ".  -S: 500b, 00:01,"}) {
    AddSentLine(list_, text);
    EXPECT_TRUE(current().bytesSent.IsZero()) << text;
    EXPECT_EQ(current().sendSeconds, 0) << text;
  }
}

TEST_F(TransferLineTest, EachDirectionAddsToItsOwnFields) {
  AddReceivedLine(list_, "RX -R: 100b, 00:05, 20 cps");
  AddSentLine(list_, "TX -S: 7b, 00:02, 3 cps");
  AddReceivedLine(list_, "RX -R: 1b, 00:01, 1 cps");
  EXPECT_EQ(Bytes(current().bytesReceived), 101);
  EXPECT_EQ(current().receiveSeconds, 6);
  EXPECT_EQ(Bytes(current().bytesSent), 7);
  EXPECT_EQ(current().sendSeconds, 2);
}

TEST_F(TransferLineTest, BooksOnTheCurrentSystemOnly) {
  list_.FindOrInsertSystem({2, 502, 123, 0});
  AddSentLine(list_, "TX -S: 9b, 00:09,");
  list_.FindOrInsertSystem({1, 234, 56, 0});
  EXPECT_EQ(current().sendSeconds, 0);
  EXPECT_EQ(list_.SystemAt(2).sendSeconds, 9);
}

TEST(TransferLineNoSystemTest, BooksNothingWhileNoSystemIsSelected) {
  SystemList list;
  AddSentLine(list, "TX -S: 500b, 00:01,");
  AddReceivedLine(list, "RX -R: 500b, 00:01,");
  EXPECT_EQ(list.count(), 0);
  EXPECT_EQ(list.current(), nullptr);
}

TEST_F(TransferLineTest, NegativeDurationsAreBookedAsComputed) {
  AddSentLine(list_, "TX -S: 5b, -1:00,");  // minutes -1, seconds 0
  EXPECT_EQ(current().sendSeconds, -60);
  AddSentLine(list_, "TX -S: 5b, -1:00:00,");  // hours -1
  EXPECT_EQ(current().sendSeconds, -60 - 3600);
  AddReceivedLine(list_, "RX -R: 5b, 00:-5,");
  EXPECT_EQ(current().receiveSeconds, -5);
}

// A day record holds seconds in 32 bits: a line that would leave that range,
// by itself or in the day's total, is not booked at all, bytes included.
TEST_F(TransferLineTest, SecondsBeyond32BitsIgnoreTheLineWhole) {
  const int64_t most_hours = kMaxSeconds / 3600;  // 596523
  const std::string fits = "TX -S: 1b, " + std::to_string(most_hours) + ":00:00,";
  const std::string too_many_hours = "TX -S: 1b, " + std::to_string(most_hours + 1) + ":00:00,";
  const std::string past_by_minutes =
      "TX -S: 1b, " + std::to_string(most_hours) + ":59:00,";  // 2147486340

  AddSentLine(list_, too_many_hours);
  AddSentLine(list_, past_by_minutes);
  EXPECT_EQ(current().sendSeconds, 0);
  EXPECT_TRUE(current().bytesSent.IsZero());

  AddSentLine(list_, fits);
  EXPECT_EQ(current().sendSeconds, most_hours * 3600);
  const std::string near_top = "TX -S: 1b, 00:00,";  // books 1 second
  current().sendSeconds = kMaxSeconds - 1;
  AddSentLine(list_, near_top);
  EXPECT_EQ(current().sendSeconds, kMaxSeconds);
  AddSentLine(list_, near_top);  // the total would pass the top
  EXPECT_EQ(current().sendSeconds, kMaxSeconds);
  EXPECT_EQ(Bytes(current().bytesSent), 2);

  current().receiveSeconds = kMinSeconds + 30;
  AddReceivedLine(list_, "RX -R: 1b, -1:00,");
  EXPECT_EQ(current().receiveSeconds, kMinSeconds + 30);
  EXPECT_TRUE(current().bytesReceived.IsZero());
}

// Plain whole numbers of up to 12 digits take a shortcut around the general
// conversion; on either side of it the byte count is the nearest Real6.
TEST_F(TransferLineTest, ByteCountsOnEitherSideOfTheShortcut) {
  const struct {
    const char* count;
    const char* bytes;  // the booked value; "" when the line is not booked
  } cases[] = {
      {"0", "0"},
      {"1", "1"},
      {"-0", "0"},
      {"-7", "-7"},
      {" 42", "42"},
      {"+42", "42"},
      {"0007", "7"},
      {"1099511627775", "1099511627775"},
      {"999999999999", "999999999999"},
      {"1099511627776", "1099511627776"},
      {"123456789012345678901", "123456789012358889472"},  // 40 significant bits
      {"1e2", "100"},
      {"12E+3", "12000"},
      {" - 5", ""},
  };
  for (const auto& c : cases) {
    SystemList list;
    list.FindOrInsertSystem({1, 2, 3, 0});
    AddSentLine(list, std::string("TX -S: ") + c.count + "b, 00:01,");
    const bool booked = *c.bytes != '\0';
    EXPECT_EQ(list.current()->sendSeconds, booked ? 1 : 0) << c.count;
    EXPECT_EQ(Int128ToText(list.current()->bytesSent.Truncated()), booked ? c.bytes : "0")
        << c.count;
  }
}

}  // namespace
}  // namespace lumatrak
