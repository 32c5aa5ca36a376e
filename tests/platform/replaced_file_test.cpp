#include "platform/replaced_file.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/fatal_io_error.h"
#include "platform/fault_injection.h"
#include "platform/memory_file_system.h"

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

TEST(ReplacedFileTest, DroppedBeforeCommitLeavesTheOldFile) {
  MemoryFileSystem fs;
  fs.WriteFile("out.csv", kOld);
  {
    ReplacedFile file(fs, "out.csv");
    file.Write(std::string(300000, 'n'));
  }
  EXPECT_EQ(fs.Read("out.csv"), kOld);
  EXPECT_EQ(fs.Names(), (std::set<std::string>{"out.csv"}));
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
