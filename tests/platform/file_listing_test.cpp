// What the harvest of several logs asks of the file systems: the files of a
// directory, the date a file was last changed, and a scratch file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "platform/memory_file_system.h"
#include "platform/posix_file_system.h"
#include "support/temp_dir.h"

namespace lumatrak {
namespace {

using testing::ScopedChdir;
using testing::TempDir;
using testing::WriteWholeFile;

// The tests compare whole lists, so sorting keeps them from resting on the order in which a
// directory gives its names.
std::vector<std::string> Sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

class PosixListingTest : public ::testing::Test {
 protected:
  PosixListingTest() : chdir_(dir_.path()) {}

  std::vector<std::string> List(const std::string& dir) {
    std::vector<std::string> names;
    int error = 0;
    // EXPECT rather than ASSERT, since ASSERT returns without a value and cannot be used in a
    // function that gives one back.
    EXPECT_TRUE(fs_.ListFiles(dir, &names, &error)) << error;
    return Sorted(names);
  }

  // The order of these members matters: chdir_ is built from the path of dir_, so dir_ must come
  // first, and it is also destroyed after chdir_.
  TempDir dir_;
  ScopedChdir chdir_;
  PosixFileSystem fs_;
};

TEST_F(PosixListingTest, ListsFilesButNotDirectories) {
  ASSERT_EQ(mkdir("Logs", 0755), 0);
  ASSERT_EQ(mkdir("Logs/old", 0755), 0);
  WriteWholeFile("Logs/binkd", "");
  WriteWholeFile("Logs/binkd.1", "");
  // A link's target is resolved from the link's own directory, so this one leads to Logs/binkd; a
  // link to a file is listed like a file.
  ASSERT_EQ(symlink("binkd", "Logs/latest"), 0);
  EXPECT_EQ(List("Logs"), (std::vector<std::string>{"Logs/binkd", "Logs/binkd.1", "Logs/latest"}));
  // The directory is found ignoring case, and named as given.
  EXPECT_EQ(List("logs/"), (std::vector<std::string>{"logs/binkd", "logs/binkd.1", "logs/latest"}));
  // The empty name means the current directory, which holds only the directory Logs, so there are
  // no files to give.
  EXPECT_EQ(List(""), std::vector<std::string>{});
}

TEST_F(PosixListingTest, MissingDirectoryIsReported) {
  std::vector<std::string> names;
  int error = 0;
  EXPECT_FALSE(fs_.ListFiles("nowhere", &names, &error));
  EXPECT_EQ(error, ENOENT);
  WriteWholeFile("file", "");
  // A name that exists but is a file must give a different error from a name that is not there.
  EXPECT_FALSE(fs_.ListFiles("file", &names, &error));
  EXPECT_EQ(error, ENOTDIR);
}

TEST_F(PosixListingTest, ModificationDateIsTheLocalDateOfTheLastChange) {
  WriteWholeFile("binkd", "x");
  std::tm local{};
  local.tm_year = 2024 - 1900;
  local.tm_mon = 11;  // December
  local.tm_mday = 31;
  // A minute before the new year, local time: west of Greenwich the UTC date is already 1 January
  // 2025, so a date taken in UTC would get year, month and day wrong there.
  local.tm_hour = 23;
  local.tm_min = 59;
  // A negative value leaves it to mktime to work out whether daylight saving time applies.
  local.tm_isdst = -1;
  const struct utimbuf times = {std::mktime(&local), std::mktime(&local)};
  ASSERT_EQ(utime("binkd", &times), 0);
  int error = 0;
  auto file = fs_.Open("binkd", OpenMode::kRead, &error);
  const std::optional<CalendarDate> date = file->ModificationDate();
  ASSERT_TRUE(date.has_value());
  EXPECT_EQ(date->year, 2024);
  EXPECT_EQ(date->month, 12);
  EXPECT_EQ(date->day, 31);
  // Standard input has no date of its own.
  EXPECT_FALSE(fs_.Open("", OpenMode::kRead, &error)->ModificationDate().has_value());
}

TEST_F(PosixListingTest, ScratchFileIsReadBackAndLeavesNoName) {
  const char* old = std::getenv("TMPDIR");
  // Copied because the setenv below may invalidate the pointer that getenv gave.
  const std::string saved = old != nullptr ? old : "";
  setenv("TMPDIR", dir_.path().c_str(), 1);
  int error = 0;
  auto scratch = fs_.CreateScratch("copy", &error);
  // Restored before the assertion, which would leave the test early and keep TMPDIR changed for
  // later tests. A variable that was not set is removed, not set to an empty string.
  old != nullptr ? setenv("TMPDIR", saved.c_str(), 1) : unsetenv("TMPDIR");
  ASSERT_NE(scratch, nullptr) << error;
  scratch->Write("abc\n", 4);
  scratch->Seek(0);
  char buffer[8];
  EXPECT_EQ(scratch->Read(buffer, sizeof buffer), 4u);
  EXPECT_EQ(scratch->name(), "copy");
  scratch->Close();
  // TMPDIR pointed at this same directory, so a scratch file that had kept a name would show up
  // here.
  EXPECT_EQ(List(""), std::vector<std::string>{});
}

TEST(MemoryListingTest, ListsOneLevelIgnoringCase) {
  MemoryFileSystem fs;
  fs.WriteFile("logs/binkd", "");
  fs.WriteFile("LOGS/binkd.1", "");
  fs.WriteFile("logs/old/binkd.9", "");
  fs.WriteFile("MQ.LOG", "");
  std::vector<std::string> names;
  int error = 0;
  ASSERT_TRUE(fs.ListFiles("logs", &names, &error));
  // The file written under LOGS comes back under logs, the spelling asked for, and the one in
  // logs/old is left out as a level too deep.
  EXPECT_EQ(Sorted(names), (std::vector<std::string>{"logs/binkd", "logs/binkd.1"}));
  // Emptied so that the next comparison holds whether ListFiles replaces the names or adds to
  // them.
  names.clear();
  ASSERT_TRUE(fs.ListFiles("", &names, &error));
  EXPECT_EQ(names, std::vector<std::string>{"MQ.LOG"});
  EXPECT_FALSE(fs.ListFiles("nowhere", &names, &error));
  EXPECT_EQ(error, ENOENT);
}

TEST(MemoryListingTest, ModificationDateIsWhatWasSet) {
  MemoryFileSystem fs;
  fs.WriteFile("binkd", "");
  int error = 0;
  EXPECT_FALSE(fs.Open("binkd", OpenMode::kRead, &error)->ModificationDate().has_value());
  // The date is set under one spelling and read under another, so it too is found ignoring case.
  fs.SetModificationDate("binkd", {2025, 1, 2});
  EXPECT_EQ(fs.Open("BINKD", OpenMode::kRead, &error)->ModificationDate()->day, 2);
}

}  // namespace
}  // namespace lumatrak
