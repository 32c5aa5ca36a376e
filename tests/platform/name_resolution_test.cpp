/*
 * These tests check how PosixFileSystem finds a file whose name is written in another case than on
 * disk. Resolve is tested directly, and Open and Rename are tested for acting on the name it would
 * find. The cases work on real files in a temporary directory that is made the current one, and
 * they need a file system that tells upper from lower case, since some keep two names that differ
 * only in that.
 */
#include "platform/name_resolution.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/posix_file_system.h"
#include "support/temp_dir.h"

namespace lumatrak {
namespace {

using testing::ReadWholeFile;
using testing::ScopedChdir;
using testing::TempDir;
using testing::WriteWholeFile;

class NameResolutionTest : public ::testing::Test {
 protected:
  NameResolutionTest() : chdir_(dir_.path()) {}

  // A failed ASSERT returns from this helper only; the test that called it goes on with the
  // failure recorded.
  void MakeDir(const std::string& name) { ASSERT_EQ(mkdir(name.c_str(), 0755), 0); }

  // The order matters: the directory must exist before chdir_ enters it, and chdir_ is destroyed
  // before the directory is.
  TempDir dir_;
  ScopedChdir chdir_;
  PosixFileSystem fs_;
};

TEST(FoldCaseTest, FoldsAsciiLettersOnly) {
  EXPECT_TRUE(EqualsIgnoringCase("Lumatrak.CFG", "lumatrak.cfg"));
  EXPECT_FALSE(EqualsIgnoringCase("a", "b"));
  // The two bytes differ by 0x20, just as "A" and "a" do, so a fold that only flipped that bit
  // would wrongly match them.
  EXPECT_FALSE(EqualsIgnoringCase("\xC4", "\xE4"));  // Latin-1 letters are not folded
  EXPECT_FALSE(EqualsIgnoringCase("ab", "abc"));
}

TEST_F(NameResolutionTest, ExactNameWins) {
  WriteWholeFile("MQ.LOG", "upper");
  WriteWholeFile("mq.log", "lower");
  EXPECT_EQ(fs_.Resolve("mq.log"), "mq.log");
  EXPECT_EQ(fs_.Resolve("MQ.LOG"), "MQ.LOG");
}

TEST_F(NameResolutionTest, OtherCaseFindsFirstInByteOrder) {
  WriteWholeFile("Lumatrak.CFG", "x");
  EXPECT_EQ(fs_.Resolve("LUMATRAK.CFG"), "Lumatrak.CFG");
  WriteWholeFile("lumatrak.cfg", "y");
  EXPECT_EQ(fs_.Resolve("LUMATRAK.CFG"), "Lumatrak.CFG");  // "L" sorts before "l"
}

TEST_F(NameResolutionTest, MissingNameStaysAsWritten) {
  EXPECT_EQ(fs_.Resolve("LMTRK94.Dat"), "LMTRK94.Dat");
  EXPECT_EQ(fs_.Resolve("NODIR/FILE"), "NODIR/FILE");
}

TEST_F(NameResolutionTest, NestedPathResolvesEachComponent) {
  MakeDir("mail");
  MakeDir("mail/logs");
  WriteWholeFile("mail/logs/mq.log", "log");
  EXPECT_EQ(fs_.Resolve("MAIL/LOGS/MQ.LOG"), "mail/logs/mq.log");
  // "." and ".." stay as they are, and each MAIL becomes mail. The file is in mail/logs, not in
  // mail, so the last part finds no match and keeps its spelling.
  EXPECT_EQ(fs_.Resolve("./MAIL/../MAIL/mq.LOG"), "./mail/../mail/mq.LOG");
}

TEST_F(NameResolutionTest, AbsolutePathsResolve) {
  MakeDir("Store");
  WriteWholeFile("Store/LMTRK94.IDX", "i");
  EXPECT_EQ(fs_.Resolve(dir_.path() + "/STORE/lmtrk94.idx"), dir_.path() + "/Store/LMTRK94.IDX");
}

TEST_F(NameResolutionTest, CreatingUsesExistingCaseVariant) {
  WriteWholeFile("LMTRK94.DAT", "old");
  int error = 0;
  auto file = fs_.Open("LMTRK94.Dat", OpenMode::kAppend, &error);
  ASSERT_NE(file, nullptr);
  // Offset 3 is the end of "old", so the write extends the file found under the other spelling.
  file->Seek(3);
  file->Write("new", 3);
  file->Close();
  EXPECT_EQ(ReadWholeFile("LMTRK94.DAT"), "oldnew");
  EXPECT_FALSE(testing::FileExists("LMTRK94.Dat"));
}

// The directory takes its spelling from disk, while the new file keeps the case it was asked for.
TEST_F(NameResolutionTest, CreatingInLowerCaseDirectory) {
  MakeDir("stats");
  int error = 0;
  auto file = fs_.Open("STATS/NEW.TXT", OpenMode::kCreate, &error);
  ASSERT_NE(file, nullptr);
  file->Close();
  EXPECT_TRUE(testing::FileExists("stats/NEW.TXT"));
}

// The target resolves to the file already there, so its spelling survives and no second variant
// appears beside it.
TEST_F(NameResolutionTest, RenameReplacesTheExistingCaseVariant) {
  WriteWholeFile("lmtrk94.idx", "old");
  WriteWholeFile("NEW.TMP", "new");
  fs_.Rename("NEW.TMP", "LMTRK94.IDX");
  EXPECT_EQ(ReadWholeFile("lmtrk94.idx"), "new");
  EXPECT_FALSE(testing::FileExists("LMTRK94.IDX"));
}

TEST_F(NameResolutionTest, DirectoryIsNotOpenedAsFile) {
  MakeDir("MQ.LOG");
  int error = 0;
  // On Linux a plain open for reading succeeds on a directory and only the read fails, so Open has
  // to find this out itself.
  EXPECT_EQ(fs_.Open("MQ.LOG", OpenMode::kRead, &error), nullptr);
  EXPECT_EQ(error, EISDIR);
}

}  // namespace
}  // namespace lumatrak
