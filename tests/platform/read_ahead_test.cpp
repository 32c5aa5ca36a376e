// A file read ahead on a thread of its own: a failed read stops the reader
// only once every line before it was given out, and a fault layer counts
// the reads as the reader takes their bytes, however far the thread ran.
#include "platform/read_ahead.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/fatal_io_error.h"
#include "platform/fault_injection.h"
#include "platform/line_reader.h"
#include "platform/memory_file_system.h"

namespace lumatrak {
namespace {

constexpr size_t kChunk = 64;

// "line 0" to "line n-1", one a line.
std::string Numbered(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += "line " + std::to_string(i) + "\n";
  return text;
}

// The lines that end within the first `bytes` bytes of `text`.
std::vector<std::string> LinesWithin(const std::string& text, size_t bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end = text.find('\n'); end != std::string::npos && end < bytes;
       end = text.find('\n', start)) {
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Gives `chunk` bytes a read and fails the read that would start at `failAt`.
class FailingFile : public File {
 public:
  FailingFile(std::string content, size_t failAt) : content_(std::move(content)), failAt_(failAt) {}
  size_t Read(char* buffer, size_t n) override {
    if (at_ >= failAt_) throw FatalIoError::FromErrno(name_, "read", EIO);
    const size_t got = content_.copy(buffer, std::min(n, kChunk), at_);
    at_ += got;
    return got;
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
  size_t failAt_;
  size_t at_ = 0;
  std::string name_ = "MQ.LOG";
};

// Reads lines until the end or a failure; returns the failure's number, 0 at the end.
int ReadUntilStopped(LineReader& reader, std::vector<std::string>* lines) {
  std::string_view line;
  try {
    while (reader.ReadLine(&line)) lines->emplace_back(line);
  } catch (const FatalIoError& e) {
    return e.number();
  }
  return 0;
}

TEST(ReadAheadTest, FailedReadStopsAfterEveryLineBeforeIt) {
  const std::string text = Numbered(200);
  for (const size_t failAt : {size_t{0}, kChunk, 5 * kChunk, 20 * kChunk}) {
    FailingFile file(text, failAt);
    LineReader reader(file, kChunk, CtrlZ::kEndsTextOnlyAtTheEnd, Reading::kAhead);
    std::vector<std::string> lines;
    EXPECT_EQ(ReadUntilStopped(reader, &lines), EIO) << failAt;
    EXPECT_EQ(lines, LinesWithin(text, failAt)) << failAt;
  }
}

TEST(ReadAheadTest, ReadsAreCountedAsTheReaderTakesThem) {
  MemoryFileSystem memory;
  memory.WriteFile("MQ.LOG", Numbered(200));
  FaultInjectingFileSystem fs(memory);
  int error = 0;
  std::unique_ptr<File> file = fs.Open("MQ.LOG", OpenMode::kRead, &error);
  ASSERT_NE(file, nullptr);
  LineReader reader(*file, kChunk, CtrlZ::kEndsTextOnlyAtTheEnd, Reading::kAhead);
  std::string_view line;
  ASSERT_TRUE(reader.ReadLine(&line));
  // Time for the thread to read all the chunks it may before the reader
  // takes the next: none of those reads is counted yet.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(fs.Calls(FileOp::kRead), 1);
  size_t lines = 1;
  while (reader.ReadLine(&line)) ++lines;
  EXPECT_EQ(lines, 200u);
  // Every chunk, and the read that found the end.
  EXPECT_EQ(fs.Calls(FileOp::kRead),
            static_cast<long>((Numbered(200).size() + kChunk - 1) / kChunk + 1));
}

TEST(ReadAheadTest, InjectedFaultStopsWhereItsReadIsTaken) {
  const std::string text = Numbered(200);
  for (const long k : {1L, 2L, 7L}) {
    MemoryFileSystem memory;
    memory.WriteFile("MQ.LOG", text);
    FaultInjectingFileSystem fs(memory);
    fs.Arm({FileOp::kRead, k, EIO});
    int error = 0;
    std::unique_ptr<File> file = fs.Open("MQ.LOG", OpenMode::kRead, &error);
    ASSERT_NE(file, nullptr);
    LineReader reader(*file, kChunk, CtrlZ::kEndsTextOnlyAtTheEnd, Reading::kAhead);
    std::vector<std::string> lines;
    EXPECT_EQ(ReadUntilStopped(reader, &lines), EIO) << k;
    EXPECT_EQ(lines, LinesWithin(text, static_cast<size_t>(k - 1) * kChunk)) << k;
    EXPECT_EQ(fs.Calls(FileOp::kRead), k);
  }
}

TEST(ReadAheadTest, ReaderDroppedEarlyStopsTheThread) {
  MemoryFileSystem memory;
  memory.WriteFile("MQ.LOG", Numbered(10000));
  int error = 0;
  std::unique_ptr<File> file = memory.Open("MQ.LOG", OpenMode::kRead, &error);
  for (int i = 0; i < 20; ++i) {
    file->Seek(0);
    LineReader reader(*file, kChunk, CtrlZ::kEndsTextOnlyAtTheEnd, Reading::kAhead);
    std::string_view line;
    ASSERT_TRUE(reader.ReadLine(&line));
    EXPECT_EQ(line, "line 0");
  }
}

}  // namespace
}  // namespace lumatrak
