// The options that choose the logs are named in --help and the manual page,
// and the program takes them.
#include <gtest/gtest.h>

#include <string>

#include "e2e/e2e.h"
#include "settings/settings.h"

namespace lumatrak::testing {
namespace {

TEST(LogOptionsDocumentationTest, HelpAndManualNameTheLogOptions) {
  const std::string manual = ReadWholeFile(std::string(LUMATRAK_SOURCE_DIR) + "/docs/lumatrak.1");
  RunOptions options;
  const RunResult help = RunBinary(LUMATRAK_BINARY, {"--help"}, options);
  ASSERT_EQ(help.exit_code, 0);
  for (const std::string name : {"log", "log-format"}) {
    Settings settings;
    EXPECT_TRUE(ApplyLongOption("--" + name + "=binkd", settings)) << name;
    EXPECT_NE(help.out.find("  --" + name + "="), std::string::npos) << name;
    std::string escaped;
    for (const char c : name) escaped += c == '-' ? std::string("\\-") : std::string(1, c);
    // An entry of its own in the OPTIONS section: ".BI \-\-log= name".
    EXPECT_NE(manual.find("\n.BI \\-\\-" + escaped + "= "), std::string::npos) << name;
  }
}

}  // namespace
}  // namespace lumatrak::testing
