#include <cerrno>
#include <regex>
#include <string>

#include "e2e/e2e.h"
#include "e2e/store_check.h"

namespace lumatrak::testing {
namespace {

class ProgramTest : public E2eTest {};

TEST_F(ProgramTest, NoArgumentsNoFilesExitsZeroSilently) {
  const RunResult r = Run({});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
}

TEST_F(ProgramTest, HelpAndVersionTouchNoFile) {
  Write("Lumatrak.CFG", "x.log\n");
  for (const char* flag : {"--help", "--version"}) {
    const RunResult r = Run({flag, "1/1/94", "1/2/94", "-Rrep.txt"});
    EXPECT_EQ(r.exit_code, 0) << flag;
    EXPECT_FALSE(r.out.empty()) << flag;
    EXPECT_FALSE(Exists("rep.txt")) << flag;
  }
  EXPECT_NE(Run({"--version"}).out.find("lumatrak "), std::string::npos);
  EXPECT_NE(Run({"--help"}).out.find("Usage: lumatrak"), std::string::npos);
}

TEST_F(ProgramTest, FatalStopExitsWithTheErrorNumberAndNamesTheFile) {
  Write("Lumatrak.CFG", "x.log\n");
  RunOptions options;
  options.env["LUMATRAK_FAULT"] = "read:1:5";
  const RunResult r = Run({}, options);
  EXPECT_EQ(r.exit_code, 5);
  EXPECT_TRUE(std::regex_search(r.err, std::regex("Lumatrak\\.CFG.*\\(error 5\\)"))) << r.err;
  EXPECT_EQ(r.out, "");
}

// A harvest whose day holds more systems than memory allows stops with the
// number of the lack of memory, and leaves the store whole.
TEST_F(ProgramTest, LackOfMemoryExitsWithItsNumber) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizer reserves far more address space than the limit";
#endif
  // 200,000 systems in one day need some 20 MB; the program starts in about 6.
  std::string log;
  for (int i = 0; i < 200000; ++i) {
    log += "03/14/94 10:00  1:" + std::to_string(i / 60000 + 1) + "/" + std::to_string(i % 60000) +
           " connected\r\n";
  }
  Write("MQ.LOG", log);
  RunOptions options;
  options.address_space_limit = 16L << 20;
  const RunResult r = Run({"-S-"}, options);
  EXPECT_EQ(r.exit_code, ENOMEM) << r.err;
  EXPECT_TRUE(std::regex_search(r.err, std::regex("^lumatrak: .*memory.*\\(error 12\\)\n$")))
      << r.err;
  ExpectStoreWhole(dir_.path());
}

}  // namespace
}  // namespace lumatrak::testing
