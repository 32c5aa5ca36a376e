/*
 * Checks that a gzip file reads as its plain text through the ordinary File interface, and that a
 * damaged one stops with an error instead of passing for a shorter text. The fixture puts the
 * compressed bytes in a memory file system as log.gz, opens them through GzipFile, and reads to
 * the end in reads of a chosen size. Damage may come to light only at the end of the data, so the
 * tests for it read the whole file rather than just opening it.
 */
#include "platform/gzip_file.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/fatal_io_error.h"
#include "platform/memory_file_system.h"
#include "support/gzip.h"

namespace lumatrak::testing {
namespace {

class GzipFileTest : public ::testing::Test {
 protected:
  std::unique_ptr<GzipFile> Open(const std::string& bytes) {
    fs_.WriteFile("log.gz", bytes);
    int error = 0;
    return std::make_unique<GzipFile>(fs_.Open("log.gz", OpenMode::kRead, &error));
  }

  // Everything the file gives, `chunk` bytes a read.
  static std::string ReadAll(File& file, size_t chunk = 1000) {
    // A read of 0 bytes is taken as the end, so a reader that gave 0 between two members would
    // lose the rest of the text here.
    std::string text;
    std::string buffer(chunk, '\0');
    while (const size_t got = file.Read(buffer.data(), chunk)) text.append(buffer, 0, got);
    return text;
  }

  // The running number makes the lines differ, so a block lost, repeated or out of place changes
  // the text. The last line is cut to give exactly the size asked for.
  static std::string Text(size_t bytes) {
    std::string text;
    for (size_t i = 0; text.size() < bytes; ++i) {
      text += "+ 16 Dec 18:18:56 [" + std::to_string(i) + "] line of text\n";
    }
    text.resize(bytes);
    return text;
  }

  MemoryFileSystem fs_;
};

TEST_F(GzipFileTest, ReadsTheTextInAnySizeOfRead) {
  const std::string text = Text(300000);
  // The last size, 1048576, is more than the whole text of 300000 bytes, so the reader must also
  // cope with a buffer it cannot fill.
  for (const size_t chunk : {size_t{1}, size_t{7}, size_t{4096}, size_t{1} << 20}) {
    EXPECT_EQ(ReadAll(*Open(Gzip(text)), chunk), text) << chunk;
  }
}

TEST_F(GzipFileTest, MembersOneAfterAnotherReadAsOneText) {
  // The empty member in the middle adds no text, and must not be taken for the end of it.
  EXPECT_EQ(ReadAll(*Open(Gzip("first\n") + Gzip("") + Gzip("second\n"))), "first\nsecond\n");
}

// Some tools pad a compressed file with zero bytes; gzip reads it whole.
TEST_F(GzipFileTest, ZeroBytesAfterTheLastMemberEndTheText) {
  const std::string text = Text(100000);
  const struct {
    const char* name;
    std::string bytes;
    std::string text;
  } cases[] = {
      {"one zero byte", Gzip(text) + std::string(1, '\0'), text},
      {"a block of zeros", Gzip(text) + std::string(512, '\0'), text},
      {"zeros over several reads of the file", Gzip(text) + std::string(200000, '\0'), text},
      {"after two members", Gzip("first\n") + Gzip("second\n") + std::string(30, '\0'),
       "first\nsecond\n"},
  };
  for (const auto& c : cases) {
    for (const size_t chunk : {size_t{1}, size_t{1000}}) {
      EXPECT_EQ(ReadAll(*Open(c.bytes), chunk), c.text) << c.name << ", reads of " << chunk;
    }
  }
}

TEST_F(GzipFileTest, SeekingBackReadsAgainFromThere) {
  const std::string text = Text(100000);
  auto file = Open(Gzip(text));
  EXPECT_EQ(ReadAll(*file), text);
  file->Seek(0);
  EXPECT_EQ(ReadAll(*file), text);
  // Offsets count bytes of the text, not of the compressed file: from 70000 the last 30000 of
  // 100000 bytes are left.
  file->Seek(70000);
  EXPECT_EQ(ReadAll(*file), text.substr(70000));
}

// A cut at every length is damage, never a shorter text read as whole.
TEST_F(GzipFileTest, CutAtEveryLengthIsDamage) {
  const std::string whole = Gzip(Text(2000));
  // Starts at 0, so an empty file is damage too, and stops one byte short of the whole, which is
  // the only length that reads without error.
  for (size_t length = 0; length < whole.size(); ++length) {
    auto file = Open(whole.substr(0, length));
    try {
      ReadAll(*file);
      ADD_FAILURE() << "no error at length " << length;
    } catch (const FatalIoError& e) {
      EXPECT_EQ(e.number(), kExitDamagedCompressedLog) << length;
      EXPECT_EQ(e.file(), "log.gz");
    }
  }
}

TEST_F(GzipFileTest, CorruptOrTrailingBytesAreDamage) {
  std::string corrupt = Gzip(Text(5000));
  corrupt[corrupt.size() / 2] ^= 0x55;
  std::string wrongCheck = Gzip(Text(5000));
  // A gzip member ends with four bytes of CRC and four of length, so the sixth byte from the end
  // lies in the CRC. The compressed data itself is intact, and only comparing the check shows the
  // damage.
  wrongCheck[wrongCheck.size() - 6] ^= 0x01;  // the CRC of the text
  const std::string padding(10, '\0');
  int item = 0;
  for (const std::string& bytes :
       {corrupt, wrongCheck, Gzip("text\n") + "garbage", std::string("plain text\n"),
        // Padding ends the file: what follows it is damage, a member too.
        Gzip("text\n") + padding + "garbage", Gzip("text\n") + padding + Gzip("more\n"),
        // Zero bytes with no member before them are no gzip file.
        padding}) {
    auto file = Open(bytes);
    try {
      ReadAll(*file);
      ADD_FAILURE() << "no error for item " << item;
    } catch (const FatalIoError& e) {
      EXPECT_EQ(e.number(), kExitDamagedCompressedLog) << item;
    }
    // Reached whether or not the read threw, so the number in a message matches the place in the
    // list above, counted from 0.
    ++item;
  }
}

TEST_F(GzipFileTest, IsNeverWritten) {
  const std::string bytes = Gzip("text\n");
  auto file = Open(bytes);
  EXPECT_THROW(file->Write("x", 1), FatalIoError);
  EXPECT_THROW(file->Truncate(0), FatalIoError);
  file->Close();
  // Compared beneath GzipFile, in the file system itself: the refused calls and the close have
  // left the compressed bytes as they were.
  EXPECT_EQ(fs_.Read("log.gz"), bytes);
}

TEST_F(GzipFileTest, ReportsTheDateOfTheCompressedFile) {
  // Set before Open writes the file's bytes, so the date has to outlast that write.
  fs_.SetModificationDate("log.gz", {2025, 1, 3});
  auto file = Open(Gzip("text\n"));
  EXPECT_EQ(file->ModificationDate()->day, 3);
}

}  // namespace
}  // namespace lumatrak::testing
