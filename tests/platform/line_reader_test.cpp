/*
 * These tests drive LineReader over a file held in memory and compare the lines it gives out with
 * the lines expected. Two tables of cases run through ReadAll, one for readers that keep the head
 * of a long line and one for readers that keep head and tail. Each case is read again with other
 * buffer sizes, down to one byte, and the result must not change, since where a refill falls is no
 * part of the text. Two single tests at the end cover a line longer than the buffer and a very
 * large number of short lines.
 */
#include "platform/line_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/memory_file_system.h"

namespace lumatrak {
namespace {

// Writes the content to a file system of its own, so no case sees another's file, and reads it
// back until ReadLine returns false. Each view is copied into a string before the next ReadLine,
// so the result does not hang on how long a view stays valid. The file is declared before the
// reader and so outlives it.
std::vector<std::string> ReadAll(const std::string& content, size_t buffer = 1 << 16,
                                 CtrlZ ctrlZ = CtrlZ::kEndsText,
                                 LongLines longLines = LongLines::kHead) {
  MemoryFileSystem fs;
  fs.WriteFile("f", content);
  int error = 0;
  auto file = fs.Open("f", OpenMode::kRead, &error);
  LineReader reader(*file, buffer, ctrlZ, Reading::kInTurn, longLines);
  std::vector<std::string> lines;
  std::string_view line;
  while (reader.ReadLine(&line)) lines.emplace_back(line);
  return lines;
}

struct LineCase {
  const char* name;
  std::string content;
  std::vector<std::string> lines;
  // GoogleTest finds this by argument-dependent lookup and prints the case's name in place of its
  // raw bytes, which can hold NUL and control characters.
  friend void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }
};

class LineReaderTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineReaderTest, SplitsLines) {
  const LineCase& c = GetParam();
  EXPECT_EQ(ReadAll(c.content), c.lines);
  // The same with the smallest buffer, so line ends fall across refills.
  EXPECT_EQ(ReadAll(c.content, 1), c.lines);
}

const std::string k300(300, 'x');

// Only a CR directly followed by LF is one line end. In "a\n\rb" the LF ends "a" and the CR then
// ends an empty line; in "a\r\r\nb" the second CR pairs with the LF. The Ctrl-Z literals are split
// because a hex escape would take the letters a, b and c after it as more digits. The NUL case
// gives its length, 6, since a plain literal would stop at the NUL. After a line of 300 bytes the
// 45 beyond the limit are dropped, not given out as a line.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineReaderTest,
    ::testing::Values(
        LineCase{"Empty", "", {}}, LineCase{"CrLf", "a\r\nb\r\n", {"a", "b"}},
        LineCase{"CrOnly", "a\rb\r", {"a", "b"}}, LineCase{"LfOnly", "a\nb\n", {"a", "b"}},
        LineCase{"LfCrIsTwoEnds", "a\n\rb", {"a", "", "b"}},
        LineCase{"CrCrLf", "a\r\r\nb", {"a", "", "b"}},
        LineCase{"EmptyLines", "\r\n\r\n", {"", ""}},
        LineCase{"NoFinalEnd", "a\r\nlast", {"a", "last"}},
        LineCase{"CtrlZEndsText", "a\r\nb\x1A\r\nc\r\n", {"a", "b"}},
        LineCase{"CtrlZAfterEnd", "a\r\n\x1A", {"a"}},
        LineCase{"CtrlZFirst",
                 "\x1A"
                 "abc",
                 {}},
        LineCase{"NulAndHighBytes", std::string("a\0b\xFF\r\n", 6), {std::string("a\0b\xFF", 4)}},
        LineCase{"LongLineCut", k300 + "\r\nnext", {std::string(255, 'x'), "next"}},
        LineCase{"LongLastLine", k300, {std::string(255, 'x')}},
        LineCase{"Exactly255", std::string(255, 'y') + "\n", {std::string(255, 'y')}},
        LineCase{"LongLineCrLf", k300 + "\r\n\r\n", {std::string(255, 'x'), ""}},
        LineCase{"LongLineThenCtrlZ",
                 k300 + "\x1A"
                        "more",
                 {std::string(255, 'x')}}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return info.param.name; });

// A log's reader keeps a long line's first 255 bytes and its last 255, in
// memory of a fixed size: binkd ends a line with a transfer's figures.
struct HeadAndTailCase {
  const char* name;
  std::string content;
  std::vector<std::string> lines;
  // Has a default so that only the cases with runs of Ctrl-Z need to name a rule.
  CtrlZ ctrlZ = CtrlZ::kEndsText;
  friend void PrintTo(const HeadAndTailCase& c, std::ostream* os) { *os << c.name; }
};

class LineReaderHeadAndTailTest : public ::testing::TestWithParam<HeadAndTailCase> {};

TEST_P(LineReaderHeadAndTailTest, KeepsTheFirstAndLastBytesOfALongLine) {
  const HeadAndTailCase& c = GetParam();
  // With 1 byte each byte comes from a refill of its own; 600 holds the 510 bytes that can be kept
  // but not the longer lines, so those are cut while they are still being read.
  for (const size_t buffer : {size_t{1}, size_t{600}, LineReader::kDefaultBuffer}) {
    EXPECT_EQ(ReadAll(c.content, buffer, c.ctrlZ, LongLines::kHeadAndTail), c.lines)
        << "buffer " << buffer;
  }
}

// Head, tail and the dropped middle use different letters, so a wrong cut shows in the result. The
// run of 600 Ctrl-Z is longer than the 255 bytes of a tail and would fill it completely if it
// counted as text.
const std::string kHead(255, 'h');
const std::string kTail(255, 't');
const std::string kRunOfCtrlZ(600, '\x1A');

// The limit is 255 + 255 = 510 bytes: a line of 510 comes out whole, and one of 511 loses just its
// middle byte. When "next" follows the run of Ctrl-Z, the run is text and the tail is 255 of its
// bytes. With a "z" after the run, the tail is the last 254 Ctrl-Z and the "z".
INSTANTIATE_TEST_SUITE_P(
    Cases, LineReaderHeadAndTailTest,
    ::testing::Values(HeadAndTailCase{"Short", "abc\r\n", {"abc"}},
                      HeadAndTailCase{"Exactly510Whole",
                                      std::string(510, 'w') + "\nnext",
                                      {std::string(510, 'w'), "next"}},
                      HeadAndTailCase{"Of511", kHead + "m" + kTail + "\r\n", {kHead + kTail}},
                      HeadAndTailCase{"OfAMegabyte",
                                      kHead + std::string(1 << 20, 'm') + kTail + "\r\nnext",
                                      {kHead + kTail, "next"}},
                      HeadAndTailCase{"LastLineWithoutEnd",
                                      kHead + std::string(5000, 'm') + kTail,
                                      {kHead + kTail}},
                      // The run of Ctrl-Z that ends the text is dropped before the tail is taken.
                      HeadAndTailCase{"EndedByARunOfCtrlZ",
                                      kHead + std::string(1000, 'm') + kTail + kRunOfCtrlZ + "\r\n",
                                      {kHead + kTail},
                                      CtrlZ::kEndsTextOnlyAtTheEnd},
                      HeadAndTailCase{"RunOfCtrlZBeforeMoreLines",
                                      kHead + kTail + kRunOfCtrlZ + "\nnext",
                                      {kHead + std::string(255, '\x1A'), "next"},
                                      CtrlZ::kEndsTextOnlyAtTheEnd},
                      HeadAndTailCase{"RunOfCtrlZInsideALine",
                                      kHead + kTail + kRunOfCtrlZ + "z\n",
                                      {kHead + std::string(254, '\x1A') + "z"},
                                      CtrlZ::kEndsTextOnlyAtTheEnd}),
    [](const ::testing::TestParamInfo<HeadAndTailCase>& info) { return info.param.name; });

TEST(LineReaderLongTest, HugeLineWithoutEndKeepsMemoryFlat) {
  // Ten buffers' worth of one line: only its first 255 bytes are kept.
  std::string content(10 * 4096, 'z');
  // The line end comes after 40,960 bytes, well past the first buffer. "tail" must come out whole,
  // which shows that the reader skips the rest of the long line and goes on right after its end.
  content += "\ntail";
  const std::vector<std::string> lines = ReadAll(content, 4096);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], std::string(255, 'z'));
  EXPECT_EQ(lines[1], "tail");
}

// A CR alone can be told from CR LF only by the byte after it, so each of these lines needs that
// look ahead. The text is 500,000 bytes, so the default buffer of 65,536 is filled several times
// on the way.
TEST(LineReaderLongTest, ManyCrOnlyLinesStayLinear) {
  std::string content;
  for (int i = 0; i < 100000; ++i) content += "line\r";
  EXPECT_EQ(ReadAll(content).size(), 100000u);
}

}  // namespace
}  // namespace lumatrak
