// The lines of binkd's log, one at a time: the stamp that dates them and the
// "sent:" and "rcvd:" lines that carry the traffic.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "harvest/binkd/binkd_stamp.h"
#include "harvest/binkd/binkd_transfer.h"
#include "store/real6.h"

namespace lumatrak {
namespace {

// A log line and the stamp it must give. A month of 0 says that the line must be refused; its day
// and second are then filler and are not compared.
struct StampCase {
  const char* line;
  int month;  // 0: no stamp
  int day;
  // Counted from midnight: 18:18:56 is 64800 + 1080 + 56 = 65936, and the last second of a day is
  // 86399.
  int secondOfDay;
};

// The columns are a mark, a blank, the two-digit day, the month, the time and then "[". "+16 Dec"
// lacks the blank after the mark, which shifts all that follows by one column, so it is refused.
// The stamp carries no year: 29 Feb has to pass, while 30 Feb and 31 Apr fit no year at all.
TEST(BinkdStampTest, FixedColumnsDateTheLine) {
  const StampCase cases[] = {
      {"+ 16 Dec 18:18:56 [6428] rcvd: x", 12, 16, 18 * 3600 + 18 * 60 + 56},
      {"  01 Jan 00:00:00 [1] BEGIN", 1, 1, 0},
      {"! 29 Feb 23:59:59 [77] error", 2, 29, 86399},
      {"? 31 Mar 12:00:00 [2]", 3, 31, 43200},  // no message
      {"- 30 Apr 12:00:00 [2] x", 4, 30, 43200},
      {"- 31 Apr 12:00:00 [2] x", 0, 0, 0},  // April has 30 days
      {"- 30 Feb 12:00:00 [2] x", 0, 0, 0},
      {"- 00 Jan 12:00:00 [2] x", 0, 0, 0},
      {"- 16 dec 12:00:00 [2] x", 0, 0, 0},  // binkd writes English capitals
      {"- 16 Dez 12:00:00 [2] x", 0, 0, 0},
      {"+ 16 Dec 18:18:56 6428] x", 0, 0, 0},
      {"+ 16 Dec 18:18 [6428] x", 0, 0, 0},
      {"+16 Dec 18:18:56 [6428] x", 0, 0, 0},
      {"+ 16 Dec 18:18:56 [", 12, 16, 65936},  // a cut line is still dated
      {"+ 16 Dec 18:18:56 ", 0, 0, 0},
      {"", 0, 0, 0},
      {"03/14/94 10:22  1:234/56 connected", 0, 0, 0},
      {"\x01 16 Dec 18:18:56 [6428] x", 0, 0, 0},
  };
  for (const StampCase& c : cases) {
    BinkdStamp stamp;
    const bool dated = ReadBinkdStamp(c.line, &stamp);
    EXPECT_EQ(dated, c.month != 0) << c.line;
    // Both sides are asked. A refused line gives no stamp to compare, and a case with month 0 has
    // no date to compare with, even if the reader wrongly accepted its line.
    if (!dated || c.month == 0) continue;
    // The round brackets around MonthDay keep the macro from taking the comma between month and
    // day for one of its own.
    EXPECT_EQ(stamp.date, (MonthDay{static_cast<uint8_t>(c.month), static_cast<uint8_t>(c.day)}))
        << c.line;
    EXPECT_EQ(stamp.secondOfDay, c.secondOfDay) << c.line;
  }
}

// The reader that remembers the last date must read every line as the
// plain reader does, also lines that repeat that date's bytes but are no
// stamp.
TEST(BinkdStampTest, ReaderOfALogAgreesLineByLine) {
  // The order matters. The first line gives the reader 16 Dec to remember, and the broken lines
  // after it repeat those bytes with a bad time or bracket. Later the date changes to 17 Dec and
  // back, and a refused 31 Apr stands between two good lines, so it must not spoil what comes
  // next.
  const char* const lines[] = {
      "+ 16 Dec 18:18:56 [6428] rcvd: x",
      "- 16 Dec 18:18:57 [6428] x",
      "+ 16 Dec 18:1x:56 [6428] x",
      "+ 16 Dec 18:18:5 [6428] x",
      "+ 16 Dec 18.18:56 [6428] x",
      "+ 16 Dec 18:18:56 (6428) x",
      "+ 16 Dec 18:18:56  6428] x",
      "\x01 16 Dec 18:18:56 [6428] x",
      "+ 16 Dec 99:99:99 [6428] x",
      "+ 16 Dec 18:18:\xB6 [6428] x",
      "+ 16 Dec 18:18:/6 [6428] x",
      "+ 16 Dec 18:18::6 [6428] x",
      "+ 16 Dec 18:18:56",
      "+ 16 Dec ",
      "+ 17 Dec 00:00:01 [1] x",
      "+ 16 Dec 23:59:59 [2] x",
      "+ 31 Apr 12:00:00 [2] x",
      "+ 16 Dec 23:59:59 [2] x",
  };
  BinkdStampReader reader;
  // The second round uses the same reader, which now starts with a date remembered from the first
  // round instead of with none.
  for (int round = 0; round < 2; ++round) {
    for (const char* line : lines) {
      // Fresh stamps for each line, so that values left from the line before cannot pass as this
      // line's.
      BinkdStamp plain;
      BinkdStamp remembered;
      const bool dated = ReadBinkdStamp(line, &plain);
      EXPECT_EQ(reader.Read(line, &remembered), dated) << line;
      if (!dated) continue;
      EXPECT_EQ(remembered.date, plain.date) << line;
      EXPECT_EQ(remembered.secondOfDay, plain.secondOfDay) << line;
    }
  }
}

// The message starts after the first "]" that a blank follows, however long the text in the
// brackets is: "[12]x] rest of it" gives "rest of it". A line without such a bracket gives an
// empty message, the same as a line that ends right after its process id.
TEST(BinkdStampTest, MessageFollowsTheProcessId) {
  const struct {
    const char* line;
    const char* message;
  } cases[] = {
      {"+ 16 Dec 18:18:56 [6428] rcvd: x (1, 1.00 CPS, 1:2/3)", "rcvd: x (1, 1.00 CPS, 1:2/3)"},
      {"+ 16 Dec 18:18:56 [6428]", ""},
      {"+ 16 Dec 18:18:56 [6428] ", ""},
      {"+ 16 Dec 18:18:56 [1] done (?, failed)", "done (?, failed)"},
      {"+ 16 Dec 18:18:56 [1234567] x", "x"},   // the "]" the eighth byte after the "["
      {"+ 16 Dec 18:18:56 [12345678] x", "x"},  // the "]" past them
      {"+ 16 Dec 18:18:56 [123456789012] x", "x"},
      {"+ 16 Dec 18:18:56 [12]x] rest of it", "rest of it"},  // a "]" with no blank after it
      {"+ 16 Dec 18:18:56 [1234567]x] rest of it", "rest of it"},
      {"+ 16 Dec 18:18:56 [12345678 no bracket at all here", ""},
      {"+ 16 Dec 18:18:56 [", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(BinkdMessage(c.line), c.message) << c.line;
}

struct TransferCase {
  const char* message;
  bool sent;
  // Written with the point even where the line names none, so "2:5020/2@fidonet" is expected as
  // "2:5020/2.0". The domain is not part of it.
  const char* address;  // zone:net/node.point
  // 64 bits, since one case carries 1099511627776 bytes, far beyond 32.
  int64_t bytes;
  // Bytes over CPS, rounded, and at least 1: 1000 / 400.00 is 2.5 and gives 3, 1000 / 444.45 is
  // about 2.25 and gives 2, and 1000 / 3000.00 rounds to 0 but counts as 1.
  int32_t seconds;
};

std::string Text(const NodeAddress& a) {
  return std::to_string(a.zone) + ":" + std::to_string(a.net) + "/" + std::to_string(a.node) + "." +
         std::to_string(a.point);
}

TEST(BinkdTransferTest, SentAndReceivedFilesInEveryShape) {
  const TransferCase cases[] = {
      {"rcvd: 0000b101.pkt (1536, 1536.00 CPS, 2:5020/2@fidonet)", false, "2:5020/2.0", 1536, 1},
      {"sent: /var/spool/ftn/outb/0b00a101.su0 (122880, 122880.00 CPS, 2:5020/1@fidonet)", true,
       "2:5020/1.0", 122880, 1},
      // Seconds are the size over CPS to the nearest second.
      {"sent: a (1500000, 500000.00 CPS, 2:5020/1@fidonet)", true, "2:5020/1.0", 1500000, 3},
      {"sent: a (1000, 333.33 CPS, 2:5020/1@fidonet)", true, "2:5020/1.0", 1000, 3},
      {"sent: a (1000, 400.00 CPS, 2:5020/1@fidonet)", true, "2:5020/1.0", 1000, 3},  // 2.5
      {"sent: a (1000, 444.45 CPS, 2:5020/1@fidonet)", true, "2:5020/1.0", 1000, 2},
      {"sent: a (1000, 3000.00 CPS, 2:5020/1@fidonet)", true, "2:5020/1.0", 1000, 1},
      // An empty file still counts one second; CPS 0 too.
      {"rcvd: a (0, 0.00 CPS, 2:5020/1@fidonet)", false, "2:5020/1.0", 0, 1},
      {"rcvd: a (5, 0 CPS, 2:5020/1@fidonet)", false, "2:5020/1.0", 5, 1},
      // Points, no domain, other domains, a name with brackets, trailing blanks.
      {"rcvd: a (10, 10.00 CPS, 2:5020/1.7@fidonet)", false, "2:5020/1.7", 10, 1},
      {"rcvd: a (10, 10.00 CPS, 2:5020/1)", false, "2:5020/1.0", 10, 1},
      {"rcvd: a (10, 10.00 CPS, 21:1/100@fsxnet.example)", false, "21:1/100.0", 10, 1},
      {"rcvd: report (2024) (v2).zip (10, 10.00 CPS, 1:2/3@fidonet)", false, "1:2/3.0", 10, 1},
      {"rcvd: a (10, 10.00 CPS, 1:2/3@fidonet)  ", false, "1:2/3.0", 10, 1},
      {"rcvd: a (1099511627776, 1048576.00 CPS, 1:2/3)", false, "1:2/3.0", 1099511627776, 1048576},
  };
  for (const TransferCase& c : cases) {
    const std::optional<BinkdTransfer> t = ReadBinkdTransfer(c.message);
    // ASSERT, not EXPECT: the lines below look into the optional, which must not be done when it
    // is empty.
    ASSERT_TRUE(t.has_value()) << c.message;
    EXPECT_EQ(t->sent, c.sent) << c.message;
    EXPECT_EQ(Text(t->address), c.address) << c.message;
    EXPECT_EQ(t->bytes, c.bytes) << c.message;
    EXPECT_EQ(t->seconds, c.seconds) << c.message;
  }
}

// One bad part refuses the whole line; no half-read transfer comes back. The limits are tried one
// step beyond: zone 256, net 65536, and a size of 19 digits, which would still fit in 64 bits.
// Case and blanks count too, so "Sent:" and "rcvd:a" are no transfers.
TEST(BinkdTransferTest, LinesThatDoNotReadAndOtherMessages) {
  const char* const messages[] = {
      "rcvd: a (1536, 1536.00 CPS, 2:5020/2@fid",  // cut
      "rcvd: a (1536, 1536.00 CPS, ",
      "rcvd: a (15x6, 1536.00 CPS, 2:5020/2@fidonet)",
      "rcvd: a (1536, 1,536.00 CPS, 2:5020/2@fidonet)",
      "rcvd: a (1536, -1.00 CPS, 2:5020/2@fidonet)",
      "rcvd: a (1536, 1536. CPS, 2:5020/2@fidonet)",
      "rcvd: a (-1536, 1536.00 CPS, 2:5020/2@fidonet)",
      "rcvd: a (1536, 1536.00 cps, 2:5020/2@fidonet)",
      "rcvd: a (1536 1536.00 CPS 2:5020/2@fidonet)",
      "rcvd: a (1536, 1536.00 CPS, 256:5020/2@fidonet)",  // zone out of range
      "rcvd: a (1536, 1536.00 CPS, 2:65536/2@fidonet)",
      "rcvd: a (1536, 1536.00 CPS, 2:5020@fidonet)",
      "rcvd: a (1536, 1536.00 CPS, @fidonet)",
      "rcvd: a (1234567890123456789, 1.00 CPS, 1:2/3)",  // 19 digits
      "rcvd: a (1536, 1536.0000000001 CPS, 1:2/3)",
      "rcvd: a (999999999999999999, 1.00 CPS, 1:2/3@fidonet)",  // seconds beyond 32 bits
      "done (to 2:5020/1@fidonet, OK, S/R: 4/4 (925650/63846 bytes))",
      "sending /outb/a as a (1536)",
      "receiving a (1536 byte(s), off 0)",
      "Sent: a (10, 10.00 CPS, 1:2/3)",
      "rcvd:a (10, 10.00 CPS, 1:2/3)",
      "connection to 2:5020/9@fidonet failed: Connection refused",
      "",
  };
  for (const char* message : messages) {
    EXPECT_FALSE(ReadBinkdTransfer(message).has_value()) << message;
  }
}

TEST(BinkdTransferTest, BooksOnTheNamedSystemWholeOrNotAtAll) {
  SystemList systems;
  BookBinkdTransfer(systems, "sent: a (1000, 500.00 CPS, 1:2/3@fidonet)");
  BookBinkdTransfer(systems, "rcvd: b (70, 70.00 CPS, 1:2/3@fidonet)");
  BookBinkdTransfer(systems, "rcvd: c (5, 5.00 CPS, 1:2/3.4@fidonet)");
  BookBinkdTransfer(systems, "rcvd: c (5, 5.00 CPS, 1:2/3.4@fid");  // cut: nothing
  // The point 1:2/3.4 is a system of its own beside its node 1:2/3, and the cut line added none.
  // ASSERT, because the systems numbered 1 and 2 are read next.
  ASSERT_EQ(systems.count(), 2);
  // Held across the last booking below, which names a system already in the list, and read again
  // after it to see that nothing changed.
  const SystemTotals& node = systems.SystemAt(1);
  EXPECT_EQ(node.bytesSent.Truncated(), 1000);
  EXPECT_EQ(node.sendSeconds, 2);
  EXPECT_EQ(node.bytesReceived.Truncated(), 70);
  EXPECT_EQ(node.receiveSeconds, 1);
  EXPECT_EQ(systems.SystemAt(2).bytesReceived.Truncated(), 5);

  // A line that would take the day's seconds beyond 32 bits books nothing.
  BookBinkdTransfer(systems, "sent: big (2147483647, 1.00 CPS, 1:2/3@fidonet)");
  // The line alone would fit, as 2147483647 bytes at 1.00 CPS are exactly the largest 32-bit count
  // of seconds. Only the sum with the 2 seconds already booked goes beyond it.
  EXPECT_EQ(node.sendSeconds, 2);
  // The bytes would have fitted, but they stay out together with the seconds, so the two figures
  // keep describing the same files.
  EXPECT_EQ(node.bytesSent.Truncated(), 1000);
}

}  // namespace
}  // namespace lumatrak
