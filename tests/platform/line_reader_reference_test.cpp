// The line reader against the reference copy of the reader as it was
// before its line-end search read whole blocks: random texts of short,
// empty and over-long lines, every kind of line end and Ctrl-Z anywhere, in
// reads of random sizes and with buffers of every size, must give the same
// lines under both Ctrl-Z rules, read in turn or ahead on a thread; a long
// line kept as head and tail is the head and tail of the reference's whole
// line; the lines passed over as a stored day's are the reference's, and
// hold its date.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/line_reader.h"
#include "platform/memory_file_system.h"
#include "split_mix.h"
#include "support/reference/line_reader.h"

namespace lumatrak {
namespace {

class Random : public SplitMix64 {
 public:
  explicit Random(uint64_t seed) : SplitMix64(seed * 0x9E3779B97F4A7C15u + 7) {}
};

// Reads of 1 byte to a few hundred, or as many as asked.
class ChoppyFile : public File {
 public:
  ChoppyFile(std::string content, uint64_t seed) : content_(std::move(content)), random_(seed) {}
  size_t Read(char* buffer, size_t n) override {
    const uint64_t kind = random_.Below(3);
    size_t most = kind == 0 ? 1 + random_.Below(4) : kind == 1 ? 1 + random_.Below(400) : n;
    most = std::min({most, n, content_.size() - at_});
    content_.copy(buffer, most, at_);
    at_ += most;
    return most;
  }
  void Write(const char*, size_t) override {}
  void Seek(uint64_t offset) override { at_ = offset; }
  uint64_t Size() override { return content_.size(); }
  void Truncate(uint64_t) override {}
  void Sync() override {}
  void Close() override {}
  const std::string& name() const override { return name_; }

 private:
  std::string content_;
  std::string name_ = "text";
  size_t at_ = 0;
  Random random_;
};

std::string RandomText(Random& r) {
  std::string text;
  const size_t lines = r.Below(300);
  for (size_t i = 0; i < lines; ++i) {
    const uint64_t length = r.Below(10) == 0 ? r.Below(700) : r.Below(70);
    for (uint64_t j = 0; j < length; ++j) {
      const uint64_t c = r.Below(200);
      text.push_back(c == 0   ? '\x1A'
                     : c == 1 ? '\r'
                     : c == 2 ? '\n'
                              : static_cast<char>('a' + c % 26));
    }
    if (r.Below(8) == 0) text.append(1 + r.Below(3), '\x1A');
    const uint64_t end = r.Below(6);
    text += end == 0 ? "\n" : end == 1 ? "\r" : end == 2 ? "\n\r" : end == 3 ? "" : "\r\n";
  }
  if (r.Below(3) == 0) text.append(r.Below(4), '\x1A');
  if (r.Below(3) == 0) text += r.Below(2) == 0 ? "\r\n" : "\n\x1A\r\n";
  return text;
}

template <typename Reader, typename... Options>
std::vector<std::string> ReadAll(const std::string& text, uint64_t seed, size_t buffer, CtrlZ ctrlZ,
                                 Options... options) {
  ChoppyFile file(text, seed);
  Reader reader(file, buffer, ctrlZ, options...);
  std::vector<std::string> lines;
  std::string_view line;
  while (reader.ReadLine(&line)) lines.emplace_back(line);
  return lines;
}

TEST(LineReaderReferenceTest, RandomTextsReadAsTheReferenceReadsThem) {
  for (uint64_t seed = 1; seed <= 1500; ++seed) {
    Random r(seed);
    const std::string text = RandomText(r);
    const size_t buffers[] = {1, 300, 511, 512, 4096, LineReader::kDefaultBuffer};
    const size_t buffer = buffers[r.Below(6)];
    for (const CtrlZ ctrlZ : {CtrlZ::kEndsText, CtrlZ::kEndsTextOnlyAtTheEnd}) {
      const std::vector<std::string> reference =
          ReadAll<reference::LineReader>(text, seed, buffer, ctrlZ);
      ASSERT_EQ(ReadAll<LineReader>(text, seed, buffer, ctrlZ, Reading::kInTurn), reference)
          << "seed " << seed << " buffer " << buffer;
      // Read ahead, in chunks of that size; of 61 bytes rather than 1, which
      // would hand every byte from thread to thread, and spans lines as well.
      const size_t chunk = buffer == 1 ? 61 : buffer;
      ASSERT_EQ(ReadAll<LineReader>(text, seed, chunk, ctrlZ, Reading::kAhead), reference)
          << "seed " << seed << " chunk " << chunk;
    }
  }
}

// Lines from a few bytes to a few buffers long, around the lengths where a
// line stops being kept whole, with Ctrl-Z runs longer than a tail, line
// ends inside them and a last line that such a run ends.
std::string LongLineText(Random& r) {
  std::string text;
  const size_t lines = 1 + r.Below(40);
  for (size_t i = 0; i < lines; ++i) {
    const uint64_t kind = r.Below(4);
    const uint64_t length = kind == 0   ? r.Below(70)
                            : kind == 1 ? 250 + r.Below(270)
                            : kind == 2 ? r.Below(1200)
                                        : r.Below(6000);
    for (uint64_t j = 0; j < length; ++j) {
      const uint64_t c = r.Below(400);
      text.push_back(c == 0   ? '\x1A'
                     : c == 1 ? '\r'
                     : c == 2 ? '\n'
                              : static_cast<char>('a' + c % 26));
    }
    if (r.Below(4) == 0) text.append(r.Below(2) == 0 ? 1 + r.Below(3) : r.Below(700), '\x1A');
    const uint64_t end = r.Below(5);
    text += end == 0 ? "\n" : end == 1 ? "\r" : end == 2 ? "" : "\r\n";
  }
  if (r.Below(3) == 0) text.append(r.Below(700), '\x1A');
  if (r.Below(3) == 0) text += r.Below(2) == 0 ? "\r\n" : "\n\x1A\r\n";
  return text;
}

std::string HeadAndTail(const std::string& line) {
  if (line.size() <= LineReader::kMaxHeadAndTail) return line;
  return line.substr(0, LineReader::kMaxLine) + line.substr(line.size() - LineReader::kMaxTail);
}

TEST(LineReaderReferenceTest, LongLinesKeepTheHeadAndTailOfTheReferencesWholeLines) {
  size_t cut = 0;
  for (uint64_t seed = 1; seed <= 1500; ++seed) {
    Random r(seed);
    const std::string text = LongLineText(r);
    const size_t buffers[] = {1, 300, 511, 512, 4096, LineReader::kDefaultBuffer};
    const size_t buffer = buffers[r.Below(6)];
    for (const CtrlZ ctrlZ : {CtrlZ::kEndsText, CtrlZ::kEndsTextOnlyAtTheEnd}) {
      std::vector<std::string> expected = ReadAll<reference::LineReader>(
          text, seed, buffer, ctrlZ, reference::LineReader::Lines::kWhole);
      for (std::string& line : expected) {
        cut += line.size() > LineReader::kMaxHeadAndTail;
        line = HeadAndTail(line);
      }
      ASSERT_EQ(
          ReadAll<LineReader>(text, seed, buffer, ctrlZ, Reading::kInTurn, LongLines::kHeadAndTail),
          expected)
          << "seed " << seed << " buffer " << buffer;
      const size_t chunk = buffer == 1 ? 61 : buffer;
      ASSERT_EQ(
          ReadAll<LineReader>(text, seed, chunk, ctrlZ, Reading::kAhead, LongLines::kHeadAndTail),
          expected)
          << "seed " << seed << " chunk " << chunk;
    }
  }
  EXPECT_GT(cut, 5000u);
}

// Lines of one day (the word at `offset`, then text), of other days, short,
// empty and over-long lines, Ctrl-Z bytes and every kind of line end.
std::string DayText(Random& r, size_t offset, const std::string& word) {
  std::string text;
  const size_t lines = r.Below(400);
  for (size_t i = 0; i < lines; ++i) {
    const uint64_t kind = r.Below(20);
    std::string line = std::string(offset, '+') + (kind == 0 ? "12/29/93" : word);
    if (kind == 1) line.resize(r.Below(line.size()));
    const uint64_t length = kind == 2 ? r.Below(700) : r.Below(60);
    for (uint64_t j = 0; j < length; ++j) line.push_back(static_cast<char>('a' + r.Below(26)));
    if (kind == 3) line.append(1 + r.Below(2), '\x1A');
    if (kind == 4) line.clear();
    const uint64_t end = r.Below(4);
    text += line + (end == 0 ? "\n" : end == 1 ? "\r" : "\r\n");
  }
  if (r.Below(3) == 0) text.append(r.Below(3), '\x1A');
  return text;
}

// Run with 32-byte comparisons (where the processor has them) and without.
class SkipLinesTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { LineReader::UseWideComparisons(GetParam()); }
  void TearDown() override { LineReader::UseWideComparisons(true); }
};

INSTANTIATE_TEST_SUITE_P(LineReaderReferenceTest, SkipLinesTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Wide" : "Narrow"; });

TEST_P(SkipLinesTest, SkippedLinesAreTheLinesThatHoldTheWord) {
  const std::string word = "12/28/93";
  uint64_t packed;
  std::memcpy(&packed, word.data(), sizeof packed);
  size_t totalSkipped = 0;
  for (uint64_t seed = 1; seed <= 400; ++seed) {
    Random r(seed);
    const size_t offset = r.Below(2);
    const std::string text = DayText(r, offset, word);
    const size_t buffers[] = {61, 300, 512, 4096, LineReader::kDefaultBuffer};
    const size_t buffer = buffers[r.Below(5)];
    // A log's reader keeps long lines' tails; a list's does not.
    const LongLines longLines = r.Below(2) == 0 ? LongLines::kHead : LongLines::kHeadAndTail;
    std::vector<std::string> all;
    if (longLines == LongLines::kHead) {
      all = ReadAll<reference::LineReader>(text, seed, buffer, CtrlZ::kEndsTextOnlyAtTheEnd);
    } else {
      all = ReadAll<reference::LineReader>(text, seed, buffer, CtrlZ::kEndsTextOnlyAtTheEnd,
                                           reference::LineReader::Lines::kWhole);
      for (std::string& line : all) line = HeadAndTail(line);
    }
    for (const Reading reading : {Reading::kInTurn, Reading::kAhead}) {
      ChoppyFile file(text, seed);
      LineReader reader(file, buffer, CtrlZ::kEndsTextOnlyAtTheEnd, reading, longLines);
      size_t next = 0;
      std::string_view line;
      for (;;) {
        const size_t skipped = reader.SkipLinesWith(offset, packed);
        ASSERT_LE(next + skipped, all.size()) << "seed " << seed;
        for (size_t i = next; i < next + skipped; ++i) {
          ASSERT_EQ(all[i].substr(offset, word.size()), word) << "seed " << seed << " line " << i;
        }
        next += skipped;
        totalSkipped += skipped;
        if (!reader.ReadLine(&line)) break;
        ASSERT_LT(next, all.size()) << "seed " << seed;
        ASSERT_EQ(line, all[next]) << "seed " << seed << " line " << next;
        ++next;
      }
      EXPECT_EQ(next, all.size()) << "seed " << seed;
    }
  }
  // Most lines hold the word: most are passed over.
  EXPECT_GT(totalSkipped, 40000u);
}

}  // namespace
}  // namespace lumatrak
