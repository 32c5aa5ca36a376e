#include "platform/replaced_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "platform/fatal_io_error.h"
#include "platform/fault_injection.h"
#include "platform/memory_file_system.h"
#include "platform/posix_file_system.h"
#include "support/temp_dir.h"

namespace lumatrak {
namespace {

const std::string kOld = "the previous file\r\n";

void WriteNew(FileSystem& fs) {
  ReplacedFile file(fs, "out.csv");
  file.Write("first part,");
  file.Write(std::string(300000, 'n'));  // more than one write's worth
  file.Write("last part\r\n");
  file.Commit();
}

TEST(ReplacedFileTest, NewContentTakesThePlaceOfTheOld) {
  MemoryFileSystem fs;
  fs.WriteFile("OUT.CSV", kOld);
  WriteNew(fs);
  EXPECT_EQ(fs.Read("OUT.CSV").size(), 11u + 300000u + 11u);
  EXPECT_EQ(fs.Names(), (std::set<std::string>{"OUT.CSV"}));
}

TEST(ReplacedFileTest, AFailureAtAnyStepLeavesTheOldFileWholeAndNoTemporary) {
  const FileOp ops[] = {FileOp::kCreate, FileOp::kWrite, FileOp::kSync, FileOp::kClose,
                        FileOp::kRename};
  for (const FileOp op : ops) {
    for (long k = 1;; ++k) {
      MemoryFileSystem fs;
      fs.WriteFile("out.csv", kOld);
      FaultInjectingFileSystem faults(fs);
      faults.Arm({op, k, 5});
      bool stopped = false;
      try {
        WriteNew(faults);
      } catch (const FatalIoError& e) {
        stopped = true;
        EXPECT_EQ(e.number(), 5);
      }
      if (!faults.fired()) break;
      const std::string context = std::string(FileOpName(op)) + ":" + std::to_string(k);
      EXPECT_TRUE(stopped) << context;
      // Only the directory's sync comes after the rename; the new file is
      // whole then.
      const std::string content = fs.Read("out.csv");
      EXPECT_TRUE(content == kOld || content.size() == 300022u) << context;
      EXPECT_EQ(content == kOld, !(op == FileOp::kSync && k == 2)) << context;
      EXPECT_EQ(fs.Names(), (std::set<std::string>{"out.csv"})) << context;
    }
  }
}

// A file of many chunks is written by a thread of its own and forced to the
// disk on the way; a failure there, at any write or sync, still stops the
// run and leaves the old file whole.
TEST(ReplacedFileTest, WrittenBehindAndSyncedOnTheWayAFailureStillLeavesTheOldFile) {
  constexpr uint64_t kSyncEvery = 100000;
  const auto writeLarge = [](FileSystem& fs) {
    ReplacedFile file(fs, "out.csv", kSyncEvery);
    for (int i = 0; i < 4000; ++i) {
      std::memset(file.Room(1000), 'a' + i % 26, 1000);
      file.Added(1000);
    }
    file.Write(std::string(200000, 'z'));  // more than one room at a time
    file.Commit();
  };
  std::string expected;
  for (int i = 0; i < 4000; ++i) expected.append(1000, static_cast<char>('a' + i % 26));
  expected.append(200000, 'z');
  long syncs = 0;
  {
    MemoryFileSystem fs;
    FaultInjectingFileSystem counting(fs);
    writeLarge(counting);
    EXPECT_EQ(fs.Read("out.csv"), expected);
    syncs = counting.Calls(FileOp::kSync);
    EXPECT_GE(syncs, 10);  // forced on the way, then the final sync and the directory's
  }
  for (const FileOp op : {FileOp::kWrite, FileOp::kSync}) {
    for (long k = 1;; ++k) {
      MemoryFileSystem fs;
      fs.WriteFile("out.csv", kOld);
      FaultInjectingFileSystem faults(fs);
      faults.Arm({op, k, 28});
      bool stopped = false;
      try {
        writeLarge(faults);
      } catch (const FatalIoError& e) {
        stopped = true;
        EXPECT_EQ(e.number(), 28);
      }
      if (!faults.fired()) break;
      const std::string context = std::string(FileOpName(op)) + ":" + std::to_string(k);
      EXPECT_TRUE(stopped) << context;
      const bool afterRename = op == FileOp::kSync && k == syncs;
      EXPECT_EQ(fs.Read("out.csv"), afterRename ? expected : kOld) << context;
      EXPECT_EQ(fs.Names(), (std::set<std::string>{"out.csv"})) << context;
    }
  }
}

TEST(ReplacedFileTest, DroppedBeforeCommitLeavesTheOldFile) {
  MemoryFileSystem fs;
  fs.WriteFile("out.csv", kOld);
  {
    ReplacedFile file(fs, "out.csv", 1000);
    file.Write(std::string(3000000, 'n'));  // on the way to the file and its disk
  }
  EXPECT_EQ(fs.Read("out.csv"), kOld);
  EXPECT_EQ(fs.Names(), (std::set<std::string>{"out.csv"}));
}

// Two runs writing one report at the same moment, on the real file system:
// each rename puts one run's file there whole, never a mix of both.
TEST(ReplacedFileTest, TwoWritersOfOneFileEachPutTheirOwnFileInPlace) {
  testing::TempDir dir;
  testing::ScopedChdir chdir(dir.path());
  PosixFileSystem fs;
  const std::string first(300000, 'a');  // more than a chunk: written behind
  const std::string second(200000, 'b');
  ReplacedFile a(fs, "out.csv");
  a.Write(first.substr(0, 1000));
  ReplacedFile b(fs, "out.csv");
  a.Write(first.substr(1000));
  b.Write(second);
  a.Commit();
  EXPECT_EQ(testing::ReadWholeFile("out.csv"), first);
  b.Commit();
  EXPECT_EQ(testing::ReadWholeFile("out.csv"), second);
}

TEST(ReplacedFileTest, StandardOutputIsWrittenStraight) {
  MemoryFileSystem fs;
  ReplacedFile file(fs, "");
  file.Write("a,b\r\n");
  file.Commit();
  EXPECT_EQ(fs.standard_output(), "a,b\r\n");
  EXPECT_TRUE(fs.Names().empty());
}

}  // namespace
}  // namespace lumatrak
