#include "platform/line_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/memory_file_system.h"

namespace lumatrak {
namespace {

std::vector<std::string> ReadAll(const std::string& content, size_t buffer = 1 << 16) {
  MemoryFileSystem fs;
  fs.WriteFile("f", content);
  int error = 0;
  auto file = fs.Open("f", OpenMode::kRead, &error);
  LineReader reader(*file, buffer);
  std::vector<std::string> lines;
  std::string_view line;
  while (reader.ReadLine(&line)) lines.emplace_back(line);
  return lines;
}

struct LineCase {
  const char* name;
  std::string content;
  std::vector<std::string> lines;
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

TEST(LineReaderLongTest, HugeLineWithoutEndKeepsMemoryFlat) {
  // Ten buffers' worth of one line: only its first 255 bytes are kept.
  std::string content(10 * 4096, 'z');
  content += "\ntail";
  const std::vector<std::string> lines = ReadAll(content, 4096);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], std::string(255, 'z'));
  EXPECT_EQ(lines[1], "tail");
}

TEST(LineReaderLongTest, ManyCrOnlyLinesStayLinear) {
  std::string content;
  for (int i = 0; i < 100000; ++i) content += "line\r";
  EXPECT_EQ(ReadAll(content).size(), 100000u);
}

}  // namespace
}  // namespace lumatrak
