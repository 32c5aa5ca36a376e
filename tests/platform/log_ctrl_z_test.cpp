// The log's Ctrl-Z rule: a Ctrl-Z ends the text only when nothing but
// Ctrl-Z, CR and LF follows it, checked against a reference that looks at
// the whole text at once.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/line_reader.h"
#include "platform/memory_file_system.h"

namespace lumatrak {
namespace {

constexpr char kZ = '\x1A';

std::vector<std::string> ReadLog(const std::string& content, size_t buffer = 1 << 16) {
  MemoryFileSystem fs;
  fs.WriteFile("MQ.LOG", content);
  int error = 0;
  auto file = fs.Open("MQ.LOG", OpenMode::kRead, &error);
  LineReader reader(*file, buffer, CtrlZ::kEndsTextOnlyAtTheEnd);
  std::vector<std::string> lines;
  std::string_view line;
  while (reader.ReadLine(&line)) lines.emplace_back(line);
  return lines;
}

// The rule stated on the whole text: cut at the first Ctrl-Z after which
// only Ctrl-Z, CR and LF come; split at CR, CR LF or LF; drop the lines that
// are Ctrl-Z bytes only; keep 255 bytes of each line.
std::vector<std::string> Reference(std::string text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == kZ &&
        text.find_first_not_of(std::string("\x1A\r\n", 3), i) == std::string::npos) {
      text.resize(i);
      break;
    }
  }
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    std::string line =
        text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (end == std::string::npos) {
      start = text.size();
    } else {
      start = end + 1;
      if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
    }
    if (!line.empty() && line.find_first_not_of(kZ) == std::string::npos) continue;
    if (line.size() > LineReader::kMaxLine) line.resize(LineReader::kMaxLine);
    lines.push_back(line);
  }
  return lines;
}

struct CtrlZCase {
  const char* name;
  std::string content;
  std::vector<std::string> lines;
  friend void PrintTo(const CtrlZCase& c, std::ostream* os) { *os << c.name; }
};

class LogCtrlZTest : public ::testing::TestWithParam<CtrlZCase> {};

TEST_P(LogCtrlZTest, EndsTheLogOnlyAtItsEnd) {
  const CtrlZCase& c = GetParam();
  EXPECT_EQ(Reference(c.content), c.lines);
  EXPECT_EQ(ReadLog(c.content), c.lines);
  EXPECT_EQ(ReadLog(c.content, 1), c.lines);  // every line across refills
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LogCtrlZTest,
    ::testing::Values(
        CtrlZCase{"InsideALine",
                  "a (Evil\x1A"
                  "BBS)\r\nb\r\n",
                  {"a (Evil\x1A"
                   "BBS)",
                   "b"}},
        CtrlZCase{"EndingALineThatIsFollowed", "a\x1A\r\nb\r\n", {"a\x1A", "b"}},
        CtrlZCase{"EndingTheLastLine", "a\r\nb\x1A", {"a", "b"}},
        CtrlZCase{"EndingTheLastLineBeforeItsLineEnd", "a\r\nb\x1A\x1A\r\n\r\n", {"a", "b"}},
        CtrlZCase{"AfterTheLastLineEnd", "a\r\nb\r\n\x1A", {"a", "b"}},
        CtrlZCase{"FollowedByText", "a\r\n\x1Ajunk\r\n", {"a", "\x1Ajunk"}},
        CtrlZCase{
            "EmptyLinesKeptWhenTheTextGoesOn", "a\x1A\r\n\r\n\r\nb\r\n", {"a\x1A", "", "", "b"}},
        CtrlZCase{"EmptyLinesDroppedAtTheEnd", "a\r\n\r\nb\x1A\r\n\r\n\x1A", {"a", "", "b"}},
        CtrlZCase{"TwoLinesEndingInCtrlZ", "a\x1A\r\nb\x1A\r\nc\x1A", {"a\x1A", "b\x1A", "c"}},
        CtrlZCase{"CtrlZOnlyLinesCarryNothing", "a\r\n\x1A\x1A\r\nb\r\n", {"a", "b"}},
        CtrlZCase{"LongLineEndingInCtrlZ",
                  std::string(300, 'x') + "\x1A\r\nb",
                  {std::string(255, 'x'), "b"}},
        CtrlZCase{"LongCtrlZRunInsideTheKeptPart", "ab" + std::string(400, kZ), {"ab"}},
        CtrlZCase{"LongLineOfCtrlZThenText",
                  std::string(300, kZ) + "x\r\nb",
                  {std::string(255, kZ), "b"}}),
    [](const ::testing::TestParamInfo<CtrlZCase>& info) { return info.param.name; });

// Random texts over the bytes that matter, against the reference, with
// buffers small enough that lines and runs fall across refills.
TEST(LogCtrlZRandomTest, MatchesTheWholeTextRule) {
  std::mt19937 random(20240601);
  const char alphabet[] = {'a', '1', '/', kZ, kZ, kZ, '\r', '\n', ' '};
  for (int round = 0; round < 50000; ++round) {
    std::string text(random() % 40, '\0');
    for (char& c : text) c = alphabet[random() % sizeof alphabet];
    if (round % 50 == 0)
      text.insert(random() % (text.size() + 1),
                  std::string(260 + random() % 300, random() % 2 ? kZ : 'q'));
    const std::vector<std::string> expected = Reference(text);
    for (size_t buffer : {size_t{1}, size_t{7}, size_t{1} << 16}) {
      ASSERT_EQ(ReadLog(text, buffer), expected) << "round " << round << " buffer " << buffer
                                                 << " text " << ::testing::PrintToString(text);
    }
  }
}

// Settings and lists keep the first Ctrl-Z as the end of their text.
TEST(LogCtrlZRandomTest, OtherFilesEndAtTheFirstCtrlZ) {
  MemoryFileSystem fs;
  fs.WriteFile("X.LST", "1:1/1\r\n2:2\x1A/2\r\n3:3/3\r\n");
  int error = 0;
  auto file = fs.Open("X.LST", OpenMode::kRead, &error);
  LineReader reader(*file);
  std::vector<std::string> lines;
  std::string_view line;
  while (reader.ReadLine(&line)) lines.emplace_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{"1:1/1", "2:2"}));
}

}  // namespace
}  // namespace lumatrak
