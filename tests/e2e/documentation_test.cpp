// The manual page and --help name every option the program accepts, and the
// program accepts every option they name.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "e2e/e2e.h"
#include "settings/settings.h"

namespace lumatrak::testing {
namespace {

std::string ManualPage() {
  return ReadWholeFile(std::string(LUMATRAK_SOURCE_DIR) + "/docs/lumatrak.1");
}

TEST(DocumentationTest, EveryOptionLetterIsDocumentedInBoth) {
  const std::string manual = ManualPage();
  RunOptions options;
  const RunResult help = RunBinary(LUMATRAK_BINARY, {"--help"}, options);
  ASSERT_EQ(help.exit_code, 0);
  Settings settings;
  int accepted = 0;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const bool takes = settings.FieldForLetter(letter) != nullptr;
    const std::string in_help = std::string("  -") + letter;
    // An entry of its own in the OPTIONS section: ".BI \-Lfile" or ".BR \-S".
    const bool in_manual = manual.find(std::string("\n.BI \\-") + letter) != std::string::npos ||
                           manual.find(std::string("\n.BR \\-") + letter) != std::string::npos;
    EXPECT_EQ(help.out.find(in_help) != std::string::npos, takes) << letter;
    EXPECT_EQ(in_manual, takes) << letter;
    accepted += takes;
  }
  EXPECT_EQ(accepted, 8);
  for (const char* flag : {"--help", "--version"}) {
    EXPECT_NE(help.out.find(flag), std::string::npos) << flag;
    EXPECT_NE(manual.find(std::string("\\-\\-") + (flag + 2)), std::string::npos) << flag;
  }
}

TEST(DocumentationTest, EveryLongOptionIsDocumentedInBoth) {
  const std::string manual = ManualPage();
  RunOptions options;
  const RunResult help = RunBinary(LUMATRAK_BINARY, {"--help"}, options);
  ASSERT_EQ(help.exit_code, 0);
  for (const char* name : kLongOptionNames) {
    Settings settings;
    EXPECT_TRUE(ApplyLongOption(std::string("--") + name + "=x", settings)) << name;
    EXPECT_NE(help.out.find(std::string("  --") + name + "="), std::string::npos) << name;
    // An entry of its own in the OPTIONS section: ".BI \-\-log\-format= format".
    std::string roff_name;
    for (const char* c = name; *c != '\0'; ++c) roff_name += *c == '-' ? "\\-" : std::string(1, *c);
    EXPECT_NE(manual.find("\n.BI \\-\\-" + roff_name + "= "), std::string::npos) << name;
  }
  // And --help names no long option the program does not take.
  const std::regex long_option("  --([a-z-]+)");
  for (auto it = std::sregex_iterator(help.out.begin(), help.out.end(), long_option);
       it != std::sregex_iterator(); ++it) {
    const std::string name = (*it)[1];
    if (name == "help" || name == "version") continue;
    Settings settings;
    EXPECT_TRUE(ApplyLongOption("--" + name + "=x", settings)) << name;
  }
}

TEST(DocumentationTest, ManualPageNamesTheVersion) {
  RunOptions options;
  const RunResult version = RunBinary(LUMATRAK_BINARY, {"--version"}, options);
  ASSERT_EQ(version.exit_code, 0);
  const std::string number = version.out.substr(version.out.rfind(' ') + 1, 5);
  EXPECT_NE(ManualPage().find("\"lumatrak " + number + "\""), std::string::npos) << number;
}

}  // namespace
}  // namespace lumatrak::testing
