#include "store/stored_link_reader.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/fault_injection.h"
#include "platform/memory_file_system.h"
#include "store/link_record.h"

namespace lumatrak {
namespace {

constexpr char kLinks[] = "LMTRK94.LNK";

LinkFigures Numbered(uint32_t n) {
  LinkFigures f;
  f.known = LinkFigures::kFiles;
  f.filesSent = n;
  return f;
}

// A figures file of `count` records, record k sending k files.
std::string LinkFile(uint32_t count) {
  std::string file(kLinkHeaderSize + count * kLinkRecordSize, '\0');
  auto* bytes = reinterpret_cast<uint8_t*>(file.data());
  EncodeLinkHeader(bytes);
  for (uint32_t k = 1; k <= count; ++k) {
    EncodeLinkRecord(Numbered(k), bytes + LinkLayout().RecordOffset(k));
  }
  return file;
}

class StoredLinkReaderTest : public ::testing::Test {
 protected:
  // The figures of records first..first+count-1, as files sent (0 when not known).
  std::vector<uint32_t> Sent(StoredLinkReader& reader, int64_t first, size_t count) {
    std::vector<LinkFigures> figures(count, Numbered(99));
    reader.Read(first, count, figures.data());
    std::vector<uint32_t> sent;
    for (const LinkFigures& f : figures) {
      EXPECT_TRUE(f.known == 0 || f.Knows(LinkFigures::kFiles));
      sent.push_back(f.known == 0 ? 0 : f.filesSent);
    }
    return sent;
  }

  MemoryFileSystem fs_;
  std::vector<std::string> warnings_;
  StoredLinkReader reader_{fs_, [this](const std::string& line) { warnings_.push_back(line); }};
};

TEST_F(StoredLinkReaderTest, MissingFileIsNotKnownWithoutWarning) {
  reader_.BeginYear(94);
  EXPECT_EQ(Sent(reader_, 1, 3), (std::vector<uint32_t>{0, 0, 0}));
  reader_.EndYear();
  EXPECT_TRUE(warnings_.empty());
}

TEST_F(StoredLinkReaderTest, ShorterFileIsNotKnownPastItsEnd) {
  fs_.WriteFile(kLinks, LinkFile(3) + "\x04\x01");  // and a cut record
  reader_.BeginYear(94);
  EXPECT_EQ(Sent(reader_, 2, 4), (std::vector<uint32_t>{2, 3, 0, 0}));
  EXPECT_EQ(Sent(reader_, 1, 1), (std::vector<uint32_t>{1}));
  EXPECT_TRUE(warnings_.empty());
}

TEST_F(StoredLinkReaderTest, DamagedHeaderWarnsOncePerFile) {
  std::string file = LinkFile(2);
  file[10] = 54;  // record size
  fs_.WriteFile(kLinks, file);
  fs_.WriteFile("LMTRK95.LNK", "LMTRK");
  for (int walk = 0; walk < 2; ++walk) {
    for (int year : {94, 95}) {
      reader_.BeginYear(year);
      EXPECT_EQ(Sent(reader_, 1, 2), (std::vector<uint32_t>{0, 0}));
      reader_.EndYear();
    }
  }
  ASSERT_EQ(warnings_.size(), 2u);
  EXPECT_NE(warnings_[0].find("LMTRK94.LNK"), std::string::npos);
  EXPECT_NE(warnings_[0].find("record size 54"), std::string::npos);
  EXPECT_NE(warnings_[1].find("LMTRK95.LNK"), std::string::npos);
}

// A report walks days in file order; blocks of read-ahead serve many days
// with one read, and a day across a block's end is read whole.
TEST_F(StoredLinkReaderTest, ReadsAheadAcrossBlocks) {
  constexpr uint32_t kRecords = 10000;
  fs_.WriteFile(kLinks, LinkFile(kRecords));
  FaultInjectingFileSystem counting(fs_);
  StoredLinkReader reader(counting, [](const std::string&) { FAIL(); });
  reader.BeginYear(94);
  const long headerReads = counting.Calls(FileOp::kRead);
  for (uint32_t first = 1; first <= kRecords; first += 7) {
    const std::vector<uint32_t> sent = Sent(reader, first, 7);
    for (uint32_t i = 0; i < 7; ++i) {
      ASSERT_EQ(sent[i], first + i <= kRecords ? first + i : 0) << first + i;
    }
  }
  EXPECT_LE(counting.Calls(FileOp::kRead) - headerReads, 3);
  // Back to an earlier day: read again, right.
  EXPECT_EQ(Sent(reader, 4095, 3), (std::vector<uint32_t>{4095, 4096, 4097}));
}

// A failure of this file must never stop a report of the traffic.
TEST_F(StoredLinkReaderTest, ReadFailureIsNotKnownWithOneWarning) {
  fs_.WriteFile(kLinks, LinkFile(5000));
  for (FileOp op : {FileOp::kOpen, FileOp::kRead, FileOp::kSeek}) {
    FaultInjectingFileSystem faulty(fs_);
    std::vector<std::string> warnings;
    StoredLinkReader reader(faulty, [&](const std::string& line) { warnings.push_back(line); });
    // The open itself, or what reaches the second block: its seek (the
    // first is the measure of the size) or its read (after the header's
    // and the first block's).
    faulty.Arm({op, op == FileOp::kOpen ? 1 : op == FileOp::kRead ? 3 : 2, EIO});
    reader.BeginYear(94);
    const std::vector<uint32_t> expected(3, 0);
    if (op != FileOp::kOpen) {
      EXPECT_EQ(Sent(reader, 1, 3), (std::vector<uint32_t>{1, 2, 3}));
    }
    EXPECT_EQ(Sent(reader, 4500, 3), expected) << FileOpName(op);
    EXPECT_EQ(Sent(reader, 1, 3), expected) << FileOpName(op);
    ASSERT_EQ(warnings.size(), 1u) << FileOpName(op);
    EXPECT_NE(warnings[0].find(kLinks), std::string::npos);
  }
}

}  // namespace
}  // namespace lumatrak
