/*
 * Checks a file system that wraps another one and makes a single chosen call fail. A plan, parsed
 * from text or built in place, names the kind of call, which one in turn is to fail, and the
 * error; Arm hands it to the wrapper, which counts calls by kind as they pass. The tests then look
 * at the wrapper's counts, or at the memory file system beneath, to see what got through.
 */
#include "platform/fault_injection.h"

#include <gtest/gtest.h>

#include "platform/fatal_io_error.h"
#include "platform/memory_file_system.h"

namespace lumatrak {
namespace {

TEST(FaultPlanTest, Parses) {
  const auto plan = ParseFaultPlan("write:3:28");
  ASSERT_TRUE(plan);
  EXPECT_EQ(plan->op, FileOp::kWrite);
  EXPECT_EQ(plan->k, 3);
  EXPECT_EQ(plan->error, 28);
  // Turns count from 1, so 0 is refused, and so is an error of 0; 300 is too large for an error,
  // and 5x shows that a number with text after it does not pass.
  for (const char* bad : {"", "write", "write:3", "poke:1:5", "write:0:5", "write:x:5", "write:1:0",
                          "write:1:300", "write:1:5x"}) {
    EXPECT_FALSE(ParseFaultPlan(bad)) << bad;
  }
}

TEST(FaultInjectionTest, FailsOnlyTheKthCall) {
  MemoryFileSystem base;
  FaultInjectingFileSystem fs(base);
  fs.Arm({FileOp::kWrite, 2, 28});
  int error = 0;
  auto file = fs.Open("F", OpenMode::kCreate, &error);
  file->Write("abcd", 4);
  try {
    file->Write("efgh", 4);
    FAIL() << "second write should fail";
  } catch (const FatalIoError& e) {
    EXPECT_EQ(e.number(), 28);
    EXPECT_EQ(e.file(), "F");
  }
  // The fault is spent after one call: this third write goes through whole, and the count of 3
  // takes in the failed one.
  file->Write("ijkl", 4);
  EXPECT_TRUE(fs.fired());
  EXPECT_EQ(fs.Calls(FileOp::kWrite), 3);
  EXPECT_EQ(base.Read("F"), "abcdefijkl");  // the failed write left half its bytes
}

// A cut named for one file counts that file's reads only, so reads of
// other files, on other threads, cannot take its place.
TEST(FaultInjectionTest, ACutForOneFileCountsOnlyItsReads) {
  const auto plan = ParseFaultPlan("read:2:cut:MQ.LOG");
  ASSERT_TRUE(plan);
  EXPECT_EQ(plan->error, kCutFile);
  EXPECT_EQ(plan->only, "MQ.LOG");
  EXPECT_EQ(ParseFaultPlan("read:2:cut")->only, "");
  EXPECT_FALSE(ParseFaultPlan("read:2:cut:"));
  MemoryFileSystem base;
  base.WriteFile("logs/MQ.LOG", "abcdef");
  base.WriteFile("LMTRK94.LNK", "header");
  FaultInjectingFileSystem fs(base);
  fs.Arm(*plan);
  int error = 0;
  auto log = fs.Open("logs/MQ.LOG", OpenMode::kRead, &error);
  auto other = fs.Open("LMTRK94.LNK", OpenMode::kRead, &error);
  char bytes[3];
  EXPECT_EQ(log->Read(bytes, 3), 3);
  EXPECT_EQ(other->Read(bytes, 3), 3);  // the second read, of another file
  EXPECT_FALSE(fs.fired());
  // Three of the six bytes are still unread, yet the cut read throws nothing and gives 0, just as
  // the end of a file does.
  EXPECT_EQ(log->Read(bytes, 3), 0);  // the log's second read finds it cut
  EXPECT_TRUE(fs.fired());
  EXPECT_EQ(base.Read("LMTRK94.LNK"), "header");
}

// Unlike a failed write, a failed open does not throw: it gives null and leaves the error in the
// out parameter.
TEST(FaultInjectionTest, FailedOpenReturnsTheError) {
  MemoryFileSystem base;
  base.WriteFile("F", "x");
  FaultInjectingFileSystem fs(base);
  fs.Arm({FileOp::kOpen, 1, 5});
  int error = 0;
  EXPECT_EQ(fs.Open("F", OpenMode::kRead, &error), nullptr);
  EXPECT_EQ(error, 5);
  EXPECT_NE(fs.Open("F", OpenMode::kRead, &error), nullptr);
}

TEST(FaultInjectionTest, CountsEveryKind) {
  MemoryFileSystem base;
  FaultInjectingFileSystem fs(base);
  int error = 0;
  auto file = fs.Open("F", OpenMode::kCreate, &error);
  file->Write("x", 1);
  file->Sync();
  file->Seek(0);
  char c;
  file->Read(&c, 1);
  file->Close();
  fs.Rename("F", "G");
  fs.SyncDirectoryOf("G");
  EXPECT_EQ(fs.Calls(FileOp::kCreate), 1);
  EXPECT_EQ(fs.Calls(FileOp::kWrite), 1);
  // One is the file's own Sync, the other SyncDirectoryOf, which counts as the same kind.
  EXPECT_EQ(fs.Calls(FileOp::kSync), 2);
  EXPECT_EQ(fs.Calls(FileOp::kSeek), 1);
  EXPECT_EQ(fs.Calls(FileOp::kRead), 1);
  EXPECT_EQ(fs.Calls(FileOp::kClose), 1);
  EXPECT_EQ(fs.Calls(FileOp::kRename), 1);
}

}  // namespace
}  // namespace lumatrak
