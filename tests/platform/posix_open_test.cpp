// What the real file system tells about an open, and how it lists, resolves
// and locks: the store relies on each.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/fatal_io_error.h"
#include "platform/posix_file_system.h"
#include "support/temp_dir.h"

namespace lumatrak {
namespace {

using testing::ReadWholeFile;
using testing::ScopedChdir;
using testing::TempDir;
using testing::WriteWholeFile;

// Each test gets an empty directory as its current one, so tests can use the same short names
// without meeting each other's files.
class PosixOpenTest : public ::testing::Test {
 protected:
  PosixOpenTest() : chdir_(dir_.path()) {}

  TempDir dir_;
  ScopedChdir chdir_;
  PosixFileSystem fs_;
};

TEST_F(PosixOpenTest, OpenSaysWhetherItCreatedTheFile) {
  for (const OpenMode mode : {OpenMode::kUpdate, OpenMode::kAppend}) {
    // Removes what the round before left, so that the first open creates the file in both modes.
    // In the first round there is nothing to remove, and the failure is ignored.
    unlink("NEW.DAT");
    OpenOutcome first;
    ASSERT_NE(fs_.Open("NEW.DAT", mode, &first), nullptr);
    EXPECT_TRUE(first.created);
    EXPECT_EQ(first.path, "NEW.DAT");
    OpenOutcome second;
    // The other spelling finds the file just made, so the outcome carries the name on disk, not
    // the one asked for.
    ASSERT_NE(fs_.Open("new.dat", mode, &second), nullptr);
    EXPECT_FALSE(second.created);
    EXPECT_EQ(second.path, "NEW.DAT");
  }
}

TEST_F(PosixOpenTest, AppendWritesAtTheEndWhereverTheFileWasRead) {
  WriteWholeFile("LOG.TXT", "0123456789");
  int error = 0;
  auto file = fs_.Open("LOG.TXT", OpenMode::kAppend, &error);
  ASSERT_NE(file, nullptr);
  WriteWholeFile("LOG.TXT", "0123456789abc");  // another process appended meanwhile
  // The file had 10 bytes when opened and has 13 now, and the read leaves the position at 3. The
  // write must land at 13, so neither the position nor a size remembered from the open may decide
  // where it goes.
  file->Seek(2);
  char byte;
  ASSERT_EQ(file->Read(&byte, 1), 1u);
  file->Write("XY", 2);
  file->Close();
  EXPECT_EQ(ReadWholeFile("LOG.TXT"), "0123456789abcXY");
}

TEST_F(PosixOpenTest, FailureNamesTheResolvedFileAndSaysCreateForANewOne) {
  ASSERT_EQ(mkdir("Sub", 0755), 0);
  WriteWholeFile("Sub/OLD.LST", "");
  // Returns the failure's text, or "opened" when there was none, so an open that wrongly succeeds
  // shows up in the comparison.
  const auto message = [&](const std::string& name, OpenMode mode) {
    try {
      OpenOrStop(fs_, name, mode);
    } catch (const FatalIoError& e) {
      return std::string(e.what());
    }
    return std::string("opened");
  };
  ASSERT_EQ(mkdir("Sub/NEW.LST", 0755), 0);  // an exact name that is a directory
  // The verb follows what the open would have done: "open" for a name that is there or for a read,
  // "create" when an append would have made the file. The path is shown as far as it resolves, so
  // SUB becomes Sub while NONE/X.LST stays as written. The numbers are Linux's EISDIR and ENOENT.
  EXPECT_EQ(message("SUB/NEW.LST", OpenMode::kAppend),
            "cannot open Sub/NEW.LST: Is a directory (error 21)");
  EXPECT_EQ(message("SUB/NONE/X.LST", OpenMode::kAppend),
            "cannot create Sub/NONE/X.LST: No such file or directory (error 2)");
  EXPECT_EQ(message("SUB/MISSING.LST", OpenMode::kRead),
            "cannot open Sub/MISSING.LST: No such file or directory (error 2)");
}

TEST_F(PosixOpenTest, OnlyAMissingInputIsAbsent) {
  EXPECT_EQ(OpenIfPresent(fs_, "MQ.LOG"), nullptr);
  WriteWholeFile("FILE", "");
  EXPECT_EQ(OpenIfPresent(fs_, "FILE/MQ.LOG"), nullptr);  // ENOTDIR: no such file either
  ASSERT_EQ(mkdir("MQ.LOG", 0755), 0);
  EXPECT_EQ(OpenIfPresent(fs_, "mq.log"), nullptr);  // a directory in another case is no match
  // Under its exact name the directory is found, and that is an error rather than an absent file.
  // FAIL is reached only if nothing was thrown.
  try {
    OpenIfPresent(fs_, "MQ.LOG");
    FAIL() << "a directory was taken for a missing log";
  } catch (const FatalIoError& e) {
    EXPECT_EQ(e.number(), EISDIR);
    EXPECT_EQ(e.file(), "MQ.LOG");
  }
}

TEST_F(PosixOpenTest, ADirectoryDoesNotMatchAFileNameInAnotherCase) {
  ASSERT_EQ(mkdir("MQ.Log", 0755), 0);
  WriteWholeFile("mq.log", "log");
  // "MQ.Log" comes before "mq.log" in byte order, so it would be the match if directories were not
  // passed over for the last part of a path.
  EXPECT_EQ(fs_.Resolve("MQ.LOG"), "mq.log");
  EXPECT_EQ(fs_.Resolve("MQ.Log"), "MQ.Log");  // the exact name is kept
  ASSERT_EQ(mkdir("Mail", 0755), 0);
  WriteWholeFile("Mail/x.log", "");
  EXPECT_EQ(fs_.Resolve("MAIL/X.LOG"), "Mail/x.log");  // directories on the way still match
}

TEST_F(PosixOpenTest, ListFilesLeavesOutDirectories) {
  WriteWholeFile("LMTRK94.Dat", "");
  WriteWholeFile("lmtrk94.idx", "");
  ASSERT_EQ(mkdir("LMTRK94.DAT", 0755), 0);
  // Links are judged by what they point to: the one to a directory is left out, the one to a file
  // is listed.
  ASSERT_EQ(symlink("LMTRK94.DAT", "link.dir"), 0);
  ASSERT_EQ(symlink("LMTRK94.Dat", "link.file"), 0);
  std::vector<std::string> files;
  int error = 0;
  ASSERT_TRUE(fs_.ListFiles("", &files, &error)) << error;
  // A directory is listed in no fixed order, so the names are sorted before they are compared.
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"LMTRK94.Dat", "link.file", "lmtrk94.idx"}));
}

TEST_F(PosixOpenTest, LockFileIsCreatedOpenForWritingAndExclusive) {
  {
    const std::unique_ptr<FileLock> lock = fs_.LockFile("LMTRK.LCK");
    struct stat st;
    ASSERT_EQ(stat("LMTRK.LCK", &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    // A flock lock belongs to the open file description, so a second open in the same process
    // conflicts just as another process would. Closing this one does not release the lock held by
    // the first.
    const int other = open("LMTRK.LCK", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(errno, EWOULDBLOCK);
    close(other);
  }
  const int after = open("LMTRK.LCK", O_RDONLY | O_CLOEXEC);  // released, and left in place
  ASSERT_GE(after, 0);
  EXPECT_EQ(flock(after, LOCK_EX | LOCK_NB), 0);
  close(after);
}

TEST_F(PosixOpenTest, CreateEmptiesAFileThatIsThereAndFollowsALinkToAMissingOne) {
  WriteWholeFile("REPORT.TXT", "old report");
  // The file returned is a temporary and is destroyed at the end of the statement, before the
  // content is read back. Without emptying the file first, the result would be "new report".
  OpenOrStop(fs_, "report.txt", OpenMode::kCreate)->Write("new", 3);
  EXPECT_EQ(ReadWholeFile("REPORT.TXT"), "new");
  // The link's own name exists though its target does not. Creating through it must make
  // target.txt, not fail or replace the link.
  ASSERT_EQ(symlink("target.txt", "LINK.TXT"), 0);
  OpenOrStop(fs_, "LINK.TXT", OpenMode::kCreate)->Write("via link", 8);
  EXPECT_EQ(ReadWholeFile("target.txt"), "via link");
}

}  // namespace
}  // namespace lumatrak
