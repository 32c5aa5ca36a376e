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
  friend void PrintTo(const AppendCase& c, std::ostream* os) { *os << c.name; }
};

class AppendTest : public ::testing::TestWithParam<AppendCase> {};

TEST_P(AppendTest, CutsCtrlZInLast128Bytes) {
  MemoryFileSystem fs;
  if (GetParam().before != "<missing>") fs.WriteFile("FREQ.LST", GetParam().before);
  TextWriter writer = AppendTextFile(fs, "FREQ.LST");
  writer.WriteLine("new");
  writer.Close();
  EXPECT_EQ(fs.Read("FREQ.LST"), GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AppendTest,
    ::testing::Values(AppendCase{"Missing", "<missing>", "new\r\n"},
                      AppendCase{"Empty", "", "new\r\n"},
                      AppendCase{"Plain", "old\r\n", "old\r\nnew\r\n"},
                      AppendCase{"LfEnded", "old\n", "old\nnew\r\n"},
                      AppendCase{"TornLastLine", "old\r\nhal", "old\r\nhal\r\nnew\r\n"},
                      AppendCase{"TornBeforeCtrlZ", "old\r\nhal\x1A", "old\r\nhal\r\nnew\r\n"},
                      AppendCase{"TrailingCtrlZ", "old\r\n\x1A", "old\r\nnew\r\n"},
                      AppendCase{"CtrlZWithJunkAfter", "old\r\n\x1Ajunk\x1A", "old\r\nnew\r\n"},
                      AppendCase{"CtrlZBeyond128Bytes", "\x1A" + std::string(128, 'a') + "\r\n",
                                 "\x1A" + std::string(128, 'a') + "\r\nnew\r\n"},
                      // The byte before the window tells that the text left ends inside a line.
                      AppendCase{"CtrlZAtStartOfWindow",
                                 std::string(10, 'b') + "\x1A" + std::string(127, 'a'),
                                 std::string(10, 'b') + "\r\nnew\r\n"},
                      AppendCase{"CtrlZAtStartOfWindowAfterALineEnd",
                                 std::string(10, 'b') + "\r\n\x1A" + std::string(127, 'a'),
                                 std::string(10, 'b') + "\r\nnew\r\n"}),
    [](const ::testing::TestParamInfo<AppendCase>& info) { return info.param.name; });

}  // namespace
}  // namespace lumatrak
