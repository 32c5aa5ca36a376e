/*
 * Feeds single line texts to the request detection and its follow-up and compares the resulting
 * entries byte for byte. The fixture keeps one HarvestState and one RequestLog across lines, so a
 * request found on one line is still pending when the next is tested; its entry joins the selected
 * system, the requested text, the size and the current day. The later tests call
 * AppendRequestEntry directly to pin where an entry lands in an existing file, when it gets there
 * and how a failed write surfaces. The log holds entries back, so they can be read only after
 * Flush or Close.
 */
#include "harvest/file_request.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "platform/fatal_io_error.h"
#include "platform/fault_injection.h"
#include "platform/memory_file_system.h"

namespace lumatrak {
namespace {

// The detection and the follow-up of one harvested day, 3/7/94, with
// 1:234/56 selected.
class FileRequestTest : public ::testing::Test {
 protected:
  FileRequestTest() {
    state_.currentDay = {3, 7, 94};
    systems_.FindOrInsertSystem({1, 234, 56, 0});
  }

  // Runs both steps on one line text, the follow-up first.
  void Line(std::string_view text) {
    // With detection first, a request line would pass as its own follow-up: "File(s) requested:
    // ABC" holds ABC and would give ABC() at once.
    FileRequestFollowUp(text, state_, systems_, log_);
    FileRequestDetect(text, state_, log_);
  }
  std::string Requests() {
    // Entries still held by the log are not in the file yet. A missing file reads as "", so ""
    // stands for no entry.
    log_.Flush();
    return fs_.Read("FREQ.LST");
  }

  MemoryFileSystem fs_;
  // Tests change name_ after log_ is built and expect the new name to count, so log_ has to look
  // at this string and not at a copy. It and fs_ are declared before log_ so that both outlive it.
  std::string name_ = "FREQ.LST";
  RequestLog log_{fs_, name_};
  HarvestState state_;
  SystemList systems_;
};

TEST_F(FileRequestTest, EntryNamesSystemTextSizeAndDay) {
  Line("File(s) requested: ABC");
  EXPECT_TRUE(state_.requestPending);
  EXPECT_EQ(state_.requestedText, "ABC");
  Line("xx ABC (123b) and more");
  EXPECT_FALSE(state_.requestPending);
  EXPECT_EQ(Requests(), "1:234/56.0 requested ABC(123b) on 3/7/94\r\n");
}

TEST_F(FileRequestTest, EntryWritesEveryAddressPartAndTheShortYear) {
  // Inserting a system also selects it, so this address takes over from the 1:234/56 of the
  // constructor.
  systems_.FindOrInsertSystem({255, 65535, 0, 7});
  state_.currentDay = {12, 31, 5};
  Line("File(s) requested: NODELIST");
  Line("Sending NODELIST (4096b)");
  EXPECT_EQ(Requests(), "255:65535/0.7 requested NODELIST(4096b) on 12/31/5\r\n");
}

struct FollowUpCase {
  const char* name;
  const char* request;   // the line text of the request
  const char* followUp;  // the next harvested line text
  // Just the part between "requested " and " on 3/7/94"; the test adds the rest.
  const char* entry;     // "" for none
};

TEST_F(FileRequestTest, FollowUpDecidesTheEntry) {
  // The requested text starts at the 20th character wherever the label stands: with "xx " in
  // front, that character is the d of "requested", which gives "d: ABC". The size ends with the
  // first b after the first match, and stays empty when no b follows.
  const FollowUpCase cases[] = {
      {"size ends at its b", "File(s) requested: ABC", "ABC (12b) (34b)", "ABC(12b)"},
      {"no b: empty size", "File(s) requested: ABC", "Sending ABC (unknown)", "ABC()"},
      {"text at the very end", "File(s) requested: ABC", "Sending ABC", "ABC()"},
      {"first occurrence counts", "File(s) requested: AB", "AB-(1b) AB (2b)", "AB(1b)"},
      {"text missing: dropped", "File(s) requested: ABC", "Nothing found", ""},
      {"label inside the line", "xx File(s) requested: ABC", "Sending d: ABC (5b)", "d: ABC(5b)"},
      {"request shorter than 20", "File(s) requested: ", "Sending (5b)", ""},
      {"empty follow-up", "File(s) requested: ABC", "", ""},
  };
  for (const FollowUpCase& c : cases) {
    // The log keeps its file open between entries, so it is closed before the file is removed; the
    // next entry then opens a new one. systems_ is not reset, which leaves 1:234/56 selected for
    // each case.
    log_.Close();
    fs_.Remove("FREQ.LST");
    state_ = HarvestState();
    state_.currentDay = {3, 7, 94};
    Line(c.request);
    Line(c.followUp);
    const std::string expected =
        *c.entry ? std::string("1:234/56.0 requested ") + c.entry + " on 3/7/94\r\n" : "";
    EXPECT_EQ(Requests(), expected) << c.name;
    EXPECT_FALSE(state_.requestPending) << c.name;
  }
}

TEST_F(FileRequestTest, ARequestLineFollowingARequestIsTestedThenTakesItsPlace) {
  Line("File(s) requested: FILES");
  Line("File(s) requested: NEWFILES");  // holds FILES, with nothing after it
  EXPECT_TRUE(state_.requestPending);
  EXPECT_EQ(state_.requestedText, "NEWFILES");
  Line("Sending NEWFILES (9b)");
  EXPECT_EQ(Requests(),
            "1:234/56.0 requested FILES() on 3/7/94\r\n"
            "1:234/56.0 requested NEWFILES(9b) on 3/7/94\r\n");
}

TEST_F(FileRequestTest, RequestedTextOutlivesTheRequest) {
  Line("File(s) requested: ABC");
  Line("nothing");
  // Only the flag ends a request. The text stays behind, so a follow-up that went by the text
  // alone would write an entry for the last line here.
  EXPECT_FALSE(state_.requestPending);
  EXPECT_EQ(state_.requestedText, "ABC");
  Line("ABC (1b)");  // no request is pending any more
  EXPECT_EQ(Requests(), "");
}

TEST_F(FileRequestTest, FollowUpWithNoSystemSelectedWritesNothingAndEndsTheRequest) {
  systems_.Clear();
  Line("File(s) requested: ABC");
  Line("Sending ABC (5b)");
  EXPECT_FALSE(state_.requestPending);
  // A system is selected again before the last line, so the missing entry shows that the request
  // itself is gone and not just that no system was there to name.
  systems_.FindOrInsertSystem({1, 234, 56, 0});
  Line("Sending ABC (5b)");
  EXPECT_FALSE(fs_.Exists("FREQ.LST"));
}

TEST_F(FileRequestTest, NoneTurnsDetectionOff) {
  name_ = "NONE";
  Line("File(s) requested: ABC");
  EXPECT_FALSE(state_.requestPending);
  Line("Sending ABC (5b)");
  EXPECT_TRUE(fs_.Names().empty());
}

TEST_F(FileRequestTest, OnlyTheExactNoneTurnsItOff) {
  name_ = "NONE ";
  Line("File(s) requested: ABC");
  Line("Sending ABC (5b)");
  log_.Flush();
  EXPECT_EQ(fs_.Read("NONE "), "1:234/56.0 requested ABC(5b) on 3/7/94\r\n");
}

TEST_F(FileRequestTest, EmptyNameWritesStandardOutput) {
  name_ = "";
  Line("File(s) requested: ABC");
  Line("Sending ABC (5b)");
  log_.Flush();
  EXPECT_EQ(fs_.standard_output(), "1:234/56.0 requested ABC(5b) on 3/7/94\r\n");
  EXPECT_TRUE(fs_.Names().empty());
}

struct AppendCase {
  const char* name;
  std::string before;  // "<missing>" for no file
  std::string after;
};

// A Ctrl-Z is cut only when nothing but line ends follow it. A last line without an end, such as
// the one with junk, first gets its "\r\n" so that the entry starts on a line of its own.
TEST(AppendRequestEntryTest, AppendsToWhatIsThere) {
  const std::string entry = "1:2/3.0 requested X(1b) on 1/2/94\r\n";
  const AppendCase cases[] = {
      {"created when missing", "<missing>", entry},
      {"kept", "old\r\n", "old\r\n" + entry},
      {"trailing Ctrl-Z cut", "old\r\n\x1A", "old\r\n" + entry},
      {"Ctrl-Z and line ends after it cut", "old\r\n\x1A\r\n", "old\r\n" + entry},
      // A Ctrl-Z with text after it is part of its line, as in the log.
      {"Ctrl-Z before text kept", "old\r\n\x1Ajunk", "old\r\n\x1Ajunk\r\n" + entry},
      {"Ctrl-Z far from the end kept", "\x1A" + std::string(200, 'a') + "\r\n",
       "\x1A" + std::string(200, 'a') + "\r\n" + entry},
  };
  for (const AppendCase& c : cases) {
    MemoryFileSystem fs;
    if (c.before != "<missing>") fs.WriteFile("FREQ.LST", c.before);
    const std::string name = "freq.lst";  // names are matched ignoring case
    RequestLog log(fs, name);
    AppendRequestEntry(log, {1, 2, 3, 0}, "X", "1b", {1, 2, 94});
    log.Close();
    // One name means that "freq.lst" found the existing FREQ.LST and made no second file. The
    // content is read by the name the directory holds, whichever spelling that is.
    ASSERT_EQ(fs.Names().size(), 1u) << c.name;
    EXPECT_EQ(fs.Read(*fs.Names().begin()), c.after) << c.name;
  }
}

TEST(AppendRequestEntryTest, EntriesReachTheFileAtFlush) {
  MemoryFileSystem memory;
  FaultInjectingFileSystem fs(memory);
  const std::string name = "FREQ.LST";
  RequestLog log(fs, name);
  log.Flush();
  EXPECT_FALSE(memory.Exists(name));  // no entry, no file
  AppendRequestEntry(log, {1, 2, 3, 0}, "X", "1b", {1, 2, 94});
  EXPECT_EQ(memory.Read(name), "");
  AppendRequestEntry(log, {1, 2, 3, 0}, "Y", "", {1, 2, 94});
  log.Flush();
  EXPECT_EQ(memory.Read(name),
            "1:2/3.0 requested X(1b) on 1/2/94\r\n1:2/3.0 requested Y() on 1/2/94\r\n");
  EXPECT_EQ(fs.Calls(FileOp::kSync), 2);  // the file, and the directory entry of the new file
  log.Close();
  // A single open serves both entries; the file stays open until Close.
  EXPECT_EQ(fs.Calls(FileOp::kOpen), 1);
  EXPECT_EQ(fs.Calls(FileOp::kClose), 1);
}

TEST(AppendRequestEntryTest, WriteFailureStops) {
  MemoryFileSystem memory;
  FaultInjectingFileSystem fs(memory);
  fs.Arm({FileOp::kWrite, 1, ENOSPC});
  const std::string name = "FREQ.LST";
  RequestLog log(fs, name);
  // The armed failure may surface while appending or while flushing, so both calls are inside the
  // try.
  try {
    AppendRequestEntry(log, {1, 2, 3, 0}, "X", "1b", {1, 2, 94});
    log.Flush();
    FAIL() << "no error";
  } catch (const FatalIoError& e) {
    EXPECT_EQ(e.number(), ENOSPC);
  }
}

}  // namespace
}  // namespace lumatrak
