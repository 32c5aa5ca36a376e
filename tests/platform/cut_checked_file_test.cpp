#include "platform/cut_checked_file.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/fatal_io_error.h"
#include "platform/memory_file_system.h"

namespace lumatrak::testing {
namespace {

// What the log is when the reader comes back for the rest of it.
struct CutCase {
  const char* name;
  std::string later;  // the file's bytes after the first read
  bool stops;
};

class CutCheckedFileTest : public ::testing::TestWithParam<CutCase> {};

TEST_P(CutCheckedFileTest, StopsOnlyWhenTheLogEndsBeforeItsSizeAtOpen) {
  MemoryFileSystem fs;
  fs.WriteFile("log", "0123456789");
  int error = 0;
  CutCheckedFile file(fs.Open("log", OpenMode::kRead, &error));
  char buffer[4];
  ASSERT_EQ(file.Read(buffer, sizeof buffer), 4u);
  {
    // Changed in place, as another program changes it.
    std::unique_ptr<File> writer = fs.Open("log", OpenMode::kReadWrite, &error);
    writer->Truncate(0);
    writer->Write(GetParam().later.data(), GetParam().later.size());
  }
  std::string rest;
  try {
    while (const size_t got = file.Read(buffer, sizeof buffer)) rest.append(buffer, got);
    EXPECT_FALSE(GetParam().stops) << rest;
  } catch (const FatalIoError& e) {
    EXPECT_TRUE(GetParam().stops);
    EXPECT_EQ(e.number(), kExitLogChanged);
    EXPECT_EQ(e.file(), "log");
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, CutCheckedFileTest,
                         ::testing::Values(CutCase{"Whole", "0123456789", false},
                                           CutCase{"Grown", "0123456789 and more", false},
                                           CutCase{"CutToNothing", "", true},
                                           CutCase{"CutHalfWay", "01234", true},
                                           CutCase{"CutAndWrittenAgainShort", "abcdefgh", true},
                                           CutCase{"CutAndWrittenShorterThanRead", "abc", true}),
                         [](const ::testing::TestParamInfo<CutCase>& info) {
                           return info.param.name;
                         });

// Standard input has no size to keep to: it is read to its end as it comes.
TEST(CutCheckedFileTest, StandardInputIsNeverChecked) {
  MemoryFileSystem fs;
  fs.standard_input() = "abc";
  int error = 0;
  CutCheckedFile file(fs.Open("", OpenMode::kRead, &error));
  char buffer[8];
  EXPECT_EQ(file.Read(buffer, sizeof buffer), 3u);
  EXPECT_EQ(file.Read(buffer, sizeof buffer), 0u);
}

}  // namespace
}  // namespace lumatrak::testing
