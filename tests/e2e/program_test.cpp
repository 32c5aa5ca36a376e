#include <regex>

#include "e2e/e2e.h"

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

}  // namespace
}  // namespace lumatrak::testing
