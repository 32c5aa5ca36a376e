// What each line of binkd's log says about the session of its process: the
// lines are those of two test nodes (tests/harvest/binkd/sessions), and cut
// or garbled forms of them.
#include "harvest/binkd/binkd_session_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "harvest/binkd/binkd_stamp.h"

namespace lumatrak {
namespace {

using Kind = SessionEventKind;
using Reason = FailureReason;
using Direction = SessionDirection;

// Zone, net, node and point. The point is 0 because an address written without one, such as
// 2:5020/2@fidonet, reads as point 0.
constexpr NodeAddress kB{2, 5020, 2, 0};
constexpr NodeAddress kA{2, 5020, 1, 0};

// A line and the event it must give. The defaults mean "the line tells nothing of this", and they
// are compared as well, so a case that leaves out the address fails if the reader finds one.
struct LineCase {
  const char* line;
  Kind kind;
  // The part of the line that names the other side, as it was written. For a failure it stays
  // empty here and is not compared.
  const char* text = "";
  // Empty when the line names no address and also when the address does not read: "addr: 2:5020"
  // is still an address line with its text, but without a node there is nothing to fill in.
  std::optional<NodeAddress> address = std::nullopt;
  Direction direction = Direction::kUnknown;
  Reason reason = Reason::kNone;
};

// The kind comes from the opening words, which must be whole: "incoming session with" starts a
// session even with no peer after it, while "incoming session without peer" is nothing. A failed
// connection needs its "failed:" part, and "No route to host" counts as refused just as
// "Connection refused" does. Other failures need a "?" or "!" at the start of the line, and their
// words only choose the reason, with kOther for those that match none.
TEST(BinkdSessionLineTest, ClassifiesTheLinesOfASession) {
  const LineCase cases[] = {
      {"+ 18 Dec 00:31:23 [1035] call to 2:5020/4@fidonet", Kind::kCallTo, "2:5020/4@fidonet",
       NodeAddress{2, 5020, 4, 0}},
      {"+ 18 Dec 00:31:21 [961] outgoing session with 127.0.0.1:20939", Kind::kStart,
       "127.0.0.1:20939", std::nullopt, Direction::kOutgoing},
      {"+ 18 Dec 00:31:21 [962] incoming session with 127.0.0.1", Kind::kStart, "127.0.0.1",
       std::nullopt, Direction::kIncoming},
      {"+ 18 Dec 00:31:21 [962] incoming session with", Kind::kStart, "", std::nullopt,
       Direction::kIncoming},
      {"+ 18 Dec 00:31:21 [962] incoming session without peer", Kind::kNone},
      {"+ 18 Dec 00:31:21 [961] addr: 2:5020/2@fidonet", Kind::kAddress, "2:5020/2@fidonet", kB},
      {"+ 18 Dec 00:29:50 [31777] addr: 2:5020/1@fidonet (n/a or busy)", Kind::kAddress,
       "2:5020/1@fidonet", kA},
      {"+ 18 Dec 00:29:50 [31777] addr: 2:5020/1.7", Kind::kAddress, "2:5020/1.7",
       NodeAddress{2, 5020, 1, 7}},
      {"+ 18 Dec 00:29:50 [31777] addr: 2:5020", Kind::kAddress, "2:5020"},
      {"+ 18 Dec 00:29:50 [31777] addr: ", Kind::kAddress, ""},
      {"? 18 Dec 00:31:21 [968] connection to 2:5020/3@fidonet failed: Connection refused",
       Kind::kConnectionFailed, "2:5020/3@fidonet", NodeAddress{2, 5020, 3, 0}, Direction::kUnknown,
       Reason::kRefused},
      {"? 18 Dec 00:31:21 [968] connection to 2:5020/3@fidonet failed: Connection timed out",
       Kind::kConnectionFailed, "2:5020/3@fidonet", NodeAddress{2, 5020, 3, 0}, Direction::kUnknown,
       Reason::kTimedOut},
      {"? 18 Dec 00:31:21 [968] connection to 2:5020/3@fidonet failed: No route to host",
       Kind::kConnectionFailed, "2:5020/3@fidonet", NodeAddress{2, 5020, 3, 0}, Direction::kUnknown,
       Reason::kRefused},
      // The failures that a session's marked lines tell.
      {"? 18 Dec 00:31:21 [961] rerror: Bad password", Kind::kFailure, "", std::nullopt,
       Direction::kUnknown, Reason::kPassword},
      {"? 18 Dec 00:31:21 [962] `CRAM-MD5-7cc10cb06d4dfc3c6171ca9f78ce3a70': incorrect password",
       Kind::kFailure, "", std::nullopt, Direction::kUnknown, Reason::kPassword},
      {"? 18 Dec 00:31:26 [1035] timeout!", Kind::kFailure, "", std::nullopt, Direction::kUnknown,
       Reason::kTimedOut},
      {"? 18 Dec 00:31:28 [1051] recv: connection closed by foreign host", Kind::kFailure, "",
       std::nullopt, Direction::kUnknown, Reason::kOther},
      {"? 18 Dec 00:29:50 [31775] got M_BSY: Secure AKA 2:5020/1@fidonet busy", Kind::kFailure, "",
       std::nullopt, Direction::kUnknown, Reason::kOther},
      {"! 18 Dec 00:29:50 [31775] Remote AUTHENTICATION failed", Kind::kFailure, "", std::nullopt,
       Direction::kUnknown, Reason::kPassword},
      // Unmarked lines tell no failure, whatever their words.
      {"+ 18 Dec 00:31:21 [961] pwd protected session (MD5)", Kind::kNone},
      {"  18 Dec 00:31:36 [1207] send message ADR  2:5020/1@fidonet", Kind::kNone},
      {"  18 Dec 00:31:36 [1207] rcvd msg NUL SYS Node 2:5020/2@fidonet", Kind::kNone},
      {"  18 Dec 00:31:23 [1035] trying 127.0.0.1 [127.0.0.1]:20939...", Kind::kNone},
      {"+ 18 Dec 00:31:26 [1035] holding 2:5020/4@fidonet (2026/12/18 00:31:26)", Kind::kNone},
      {"  18 Dec 00:31:36 [1207] connection to 2:5020/3@fidonet", Kind::kNone},
      // Files.
      {"+ 18 Dec 00:31:31 [1077] rcvd: big.zip (1500000, 1500000.00 CPS, 2:5020/1@fidonet)",
       Kind::kReceived},
      {"+ 18 Dec 00:31:21 [961] sent: /work/a/box/a1.pkt (12345, 12345.00 CPS, 2:5020/2@fidonet)",
       Kind::kSent},
      {"+ 18 Dec 00:31:21 [961] sending /work/a/box/a1.pkt as a1.pkt (12345)", Kind::kNone},
      {"- 18 Dec 00:31:27 [1051] receiving big.zip (1500000 byte(s), off 0)", Kind::kNone},
      // Cut or garbled done lines end nothing; marked, they still tell a failure.
      {"+ 18 Dec 00:31:21 [961] done (to 2:5020/2@fidonet, OK, S/R: 2/1 (82345/5000", Kind::kNone},
      {"+ 18 Dec 00:31:21 [961] done (to 2:5020/2@fidonet, fine, S/R: 0/0 (0/0 bytes))",
       Kind::kNone},
      {"+ 18 Dec 00:31:21 [961] done (to 2:5020/2@fidonet, OK, S/R: x/0 (0/0 bytes))", Kind::kNone},
      {"+ 18 Dec 00:31:21 [961] done (to 2:5020/2@fidonet, OK, S/R: 1234567890/0 (0/0 bytes))",
       Kind::kNone},
      {"+ 18 Dec 00:31:21 [961] done (to 2:5020/2@fidonet OK)", Kind::kNone},
      {"+ 18 Dec 00:31:21 [961] done (", Kind::kNone},
      {"? 18 Dec 00:31:21 [961] done (", Kind::kFailure, "", std::nullopt, Direction::kUnknown,
       Reason::kOther},
      {"+ 18 Dec 00:31:21 [961] ", Kind::kNone},
  };
  for (const LineCase& c : cases) {
    const std::string_view line = c.line;
    // The mark is passed on its own because the message begins behind the process id and no longer
    // holds it. It can decide the result: "done (" is nothing under "+" but a failure under "?".
    const SessionEvent event = ReadSessionEvent(line[0], BinkdMessage(line));
    EXPECT_EQ(event.kind, c.kind) << line;
    // What text a failure carries is left open here; its kind and reason are what counts.
    if (c.kind != Kind::kFailure) {
      EXPECT_EQ(event.text, c.text) << line;
    }
    // Two empty optionals are equal, and an empty one differs from any address, so this also
    // catches an address found where none is expected.
    EXPECT_EQ(event.address, c.address) << line;
    EXPECT_EQ(event.direction, c.direction) << line;
    EXPECT_EQ(event.reason, c.reason) << line;
  }
}

// A complete done line and the figures it must give. The pairs after "S/R:" are sent first, then
// received: "2/1 (82345/5000 bytes)" is 2 files sent, 1 received, 82345 bytes sent and 5000
// received.
struct DoneCase {
  const char* message;
  const char* text;
  std::optional<NodeAddress> address;
  // "to" means that this side called, "from" that it was called. With "?" the line tells neither.
  Direction direction;
  bool ok;
  // Nine digits are the most that a count may have: 999999999 reads, while the ten digits of
  // 1234567890 make the line no done line at all, though 32 bits would hold them.
  uint32_t filesSent, filesReceived;
  // Eighteen digits are read in full, which needs 64 bits.
  uint64_t bytesSent, bytesReceived;
};

TEST(BinkdSessionLineTest, DoneLinesGiveTheSessionsEnd) {
  const DoneCase cases[] = {
      {"done (to 2:5020/2@fidonet, OK, S/R: 2/1 (82345/5000 bytes))", "2:5020/2@fidonet", kB,
       Direction::kOutgoing, true, 2, 1, 82345, 5000},
      {"done (from 2:5020/1@fidonet, OK, S/R: 1/1 (2222/1500000 bytes))", "2:5020/1@fidonet", kA,
       Direction::kIncoming, true, 1, 1, 2222, 1500000},
      {"done (from 2:5020/1@fidonet, failed, S/R: 0/0 (0/0 bytes))", "2:5020/1@fidonet", kA,
       Direction::kIncoming, false, 0, 0, 0, 0},
      // An incoming session dropped before it knew who called.
      {"done (?, failed, S/R: 0/0 (0/0 bytes))", "?", std::nullopt, Direction::kUnknown, false, 0,
       0, 0, 0},
      {"done (to 2:5020/2.3, OK, S/R: 999999999/0 (999999999999999999/0 bytes))", "2:5020/2.3",
       NodeAddress{2, 5020, 2, 3}, Direction::kOutgoing, true, 999999999, 0, 999999999999999999u,
       0},
  };
  for (const DoneCase& c : cases) {
    const SessionEvent event = ReadSessionEvent('+', c.message);
    // ASSERT, because the fields below tell the end of a session only when the kind is kDone.
    ASSERT_EQ(event.kind, Kind::kDone) << c.message;
    EXPECT_EQ(event.text, c.text) << c.message;
    EXPECT_EQ(event.address, c.address) << c.message;
    EXPECT_EQ(event.direction, c.direction) << c.message;
    // False for "failed", which still makes a complete done line. Any other word in that place,
    // such as "fine", is not accepted as an end.
    EXPECT_EQ(event.ok, c.ok) << c.message;
    EXPECT_EQ(event.filesSent, c.filesSent) << c.message;
    EXPECT_EQ(event.filesReceived, c.filesReceived) << c.message;
    EXPECT_EQ(event.bytesSent, c.bytesSent) << c.message;
    EXPECT_EQ(event.bytesReceived, c.bytesReceived) << c.message;
    // A named session's done line reads the same, its address left unread.
    const SessionEvent named = ReadSessionEvent('+', c.message, false);
    EXPECT_EQ(named.kind, Kind::kDone) << c.message;
    // The text comes back even when the address is not read from it, so the name in the line is
    // not lost.
    EXPECT_EQ(named.text, c.text) << c.message;
    EXPECT_EQ(named.address, std::nullopt) << c.message;
    EXPECT_EQ(named.ok, c.ok) << c.message;
    // The last figure of the line: leaving the address unread must not disturb what is read after
    // it.
    EXPECT_EQ(named.bytesReceived, c.bytesReceived) << c.message;
  }
}

// The id has one to nine digits and needs its closing "]". Ten digits are refused even where 32
// bits would hold them, as with 1000000000. Some ids stand in both a long and a short line, since
// the answer must not depend on how much text follows.
TEST(BinkdSessionLineTest, ProcessIdIsTheBracketedNumber) {
  const struct {
    const char* line;
    // Empty when there is no readable id, so that a garbled line is not taken for one of some
    // process 0.
    std::optional<uint32_t> pid;
  } cases[] = {
      {"+ 18 Dec 00:31:23 [1035] call to 2:5020/4@fidonet", 1035},
      {"  18 Dec 00:29:45 [31717] BEGIN", 31717},
      {"  18 Dec 00:29:45 [999999999] x", 999999999},
      // Long enough for sixteen bytes after the "[".
      {"  18 Dec 00:29:45 [7] session closed, quitting...", 7},
      {"  18 Dec 00:29:45 [12345678] session closed, quitting...", 12345678},
      {"  18 Dec 00:29:45 [999999999] session closed, quitting...", 999999999},
      {"  18 Dec 00:29:45 [1000000000] session closed, quitting...", std::nullopt},
      {"  18 Dec 00:29:45 [12x] session closed, quitting...", std::nullopt},
      {"  18 Dec 00:29:45 [] session closed, quitting...", std::nullopt},
      {"  18 Dec 00:29:45 [1234567890123456789", std::nullopt},
      {"  18 Dec 00:29:45 [1000000000] x", std::nullopt},
      {"  18 Dec 00:29:45 [] x", std::nullopt},
      {"  18 Dec 00:29:45 [12", std::nullopt},
      {"  18 Dec 00:29:45 [", std::nullopt},
      {"  18 Dec 00:29:45 (12] x", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(BinkdProcessId(c.line), c.pid) << c.line;
}

// Every prefix of every kind of line reads without fault: a log may end in
// the middle of a line.
TEST(BinkdSessionLineTest, CutLinesNeverFault) {
  // Messages without stamp and process id, since the cuts are to fall inside the part that
  // ReadSessionEvent takes apart.
  const char* const messages[] = {
      "done (to 2:5020/2@fidonet, OK, S/R: 2/1 (82345/5000 bytes))",
      "connection to 2:5020/3@fidonet failed: Connection refused",
      "addr: 2:5020/1@fidonet (n/a or busy)",
      "call to 2:5020/4@fidonet",
      "outgoing session with 127.0.0.1:20939",
  };
  for (const std::string_view message : messages) {
    // Starts at 0 for the empty message and includes the full size, so the uncut line is read as
    // well.
    for (size_t size = 0; size <= message.size(); ++size) {
      // A blank mark and "?" are both tried, because a marked line that fits no other kind is
      // looked at once more as a failure.
      for (const char mark : {' ', '?'}) {
        // The cut is only a shorter view: the rest of the message still lies in memory behind it,
        // with no zero byte at the cut. A reader that looked past the end of its view could find
        // the missing part there and report a done line too early, which the check below would
        // show.
        const SessionEvent event = ReadSessionEvent(mark, message.substr(0, size));
        if (event.kind == Kind::kDone) {
          // A done line counts only with its last bracket. Without this rule "(82345/50" would
          // pass as 50 bytes received where the full line says 5000. That the full line does give
          // kDone is not asked here; the done cases above require it.
          EXPECT_EQ(size, message.size());
        }
      }
    }
  }
}

}  // namespace
}  // namespace lumatrak
