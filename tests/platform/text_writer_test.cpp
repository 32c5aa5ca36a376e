/*
 * Checks which bytes reach the output when text lines are written, using a file system held in
 * memory. Creating starts from nothing, or goes to standard output for an empty name, while
 * appending first tidies the end of what is there. Each test closes its writer before it reads the
 * bytes back, and the append cases are pairs of content before and after one added line.
 */
#include "platform/text_writer.h"

#include <gtest/gtest.h>

#include "platform/memory_file_system.h"

namespace lumatrak {
namespace {

TEST(TextWriterTest, LinesEndWithCrLf) {
  MemoryFileSystem fs;
  TextWriter writer = CreateTextFile(fs, "R.TXT");
  writer.WriteLine("one");
  writer.WriteLine("");
  writer.Close();
  EXPECT_EQ(fs.Read("R.TXT"), "one\r\n\r\n");
}

TEST(TextWriterTest, CreateEmptiesAnExistingFile) {
  MemoryFileSystem fs;
  fs.WriteFile("R.TXT", "old content");
  // The name differs in case from the stored one and still reaches the same file. No line is
  // written, so the creation alone must empty it.
  CreateTextFile(fs, "r.txt").Close();
  EXPECT_EQ(fs.Read("R.TXT"), "");
}

TEST(TextWriterTest, EmptyNameWritesStandardOutput) {
  MemoryFileSystem fs;
  TextWriter writer = CreateTextFile(fs, "");
  writer.WriteLine("shown");
  writer.Close();
  EXPECT_EQ(fs.standard_output(), "shown\r\n");
}

struct AppendCase {
  const char* name;
  std::string before;
  std::string after;
  // Shows a case by its name in the test output instead of its strings with raw control bytes.
  friend void PrintTo(const AppendCase& c, std::ostream* os) { *os << c.name; }
};

class AppendTest : public ::testing::TestWithParam<AppendCase> {};

// A Ctrl-Z ends the text only when nothing but Ctrl-Z bytes and line ends
// follow it, as in the log: a remote system chooses the names it requests,
// and one with a Ctrl-Z must not cut off the entries after it.
TEST_P(AppendTest, CutsOnlyAnEndOfFileMark) {
  MemoryFileSystem fs;
  // An absent file and an empty one are separate cases, so absence needs a marker of its own.
  if (GetParam().before != "<missing>") fs.WriteFile("FREQ.LST", GetParam().before);
  TextWriter writer = AppendTextFile(fs, "FREQ.LST");
  writer.WriteLine("new");
  writer.Close();
  EXPECT_EQ(fs.Read("FREQ.LST"), GetParam().after);
}

// The literal is split after \x1A because a hex escape takes in every hex digit that follows, and
// C and D are hex digits.
const std::string kRequestWithCtrlZ =
    "1:234/56.0 requested AB\x1A"
    "CD() on 3/14/94\r\n";
const std::string kLaterRequest = "3:633/260.0 requested NODELIST(100b) on 3/14/94\r\n";
// More than one block of the tail is read back.
const std::string kManyCtrlZ(10000, '\x1A');
const std::string kManyLfs(5000, '\n');

// With the mark gone, a torn last line is still ended first: "old\r\nhal\x1A" loses its last byte,
// then gets CR LF, so "new" starts its own line. A lone LF counts as a line end and gets nothing
// added.
INSTANTIATE_TEST_SUITE_P(
    Cases, AppendTest,
    ::testing::Values(
        AppendCase{"Missing", "<missing>", "new\r\n"}, AppendCase{"Empty", "", "new\r\n"},
        AppendCase{"Plain", "old\r\n", "old\r\nnew\r\n"},
        AppendCase{"LfEnded", "old\n", "old\nnew\r\n"},
        AppendCase{"TornLastLine", "old\r\nhal", "old\r\nhal\r\nnew\r\n"},
        AppendCase{"TornBeforeCtrlZ", "old\r\nhal\x1A", "old\r\nhal\r\nnew\r\n"},
        AppendCase{"TrailingCtrlZ", "old\r\n\x1A", "old\r\nnew\r\n"},
        AppendCase{"OnlyCtrlZ", "\x1A\x1A", "new\r\n"},
        AppendCase{"LineEndsAndCtrlZAfterTheMark", "old\r\n\x1A\r\n\x1A\x1A\n", "old\r\nnew\r\n"},
        AppendCase{"LineEndsBeforeTheMarkStay", "old\r\n\r\n\x1A", "old\r\n\r\nnew\r\n"},
        AppendCase{"CtrlZInsideAnEntryStays", kRequestWithCtrlZ + kLaterRequest,
                   kRequestWithCtrlZ + kLaterRequest + "new\r\n"},
        AppendCase{"CtrlZInsideTheLastLineStays",
                   "old\r\nAB\x1A"
                   "CD",
                   "old\r\nAB\x1A"
                   "CD\r\nnew\r\n"},
        AppendCase{"CtrlZBeforeTextStays", "old\r\n\x1Ajunk\x1A", "old\r\n\x1Ajunk\r\nnew\r\n"},
        AppendCase{"MarkOfManyBlocks", "old\r\n" + kManyCtrlZ, "old\r\nnew\r\n"},
        AppendCase{"MarkAfterManyBlocksOfLineEnds", "old" + kManyLfs + "\x1A",
                   "old" + kManyLfs + "new\r\n"},
        AppendCase{"MarkBeforeManyBlocksOfLineEnds", "old\x1A" + kManyLfs, "old\r\nnew\r\n"}),
    [](const ::testing::TestParamInfo<AppendCase>& info) { return info.param.name; });

}  // namespace
}  // namespace lumatrak
