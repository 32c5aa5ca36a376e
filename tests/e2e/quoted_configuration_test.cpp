// The README quotes the example configuration file; a quote that drifts from
// the file teaches a new user settings the example does not have.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "e2e/e2e.h"

namespace lumatrak::testing {
namespace {

// The indented block that follows `marker` in a Markdown text, without its
// four-blank indent; blank lines inside the block are kept.
std::string IndentedBlockAfter(const std::string& text, const std::string& marker) {
  const size_t at = text.find(marker);
  if (at == std::string::npos) return {};
  std::istringstream lines(text.substr(at + marker.size()));
  std::string line;
  std::string block;
  std::string pending_blanks;
  bool started = false;
  while (std::getline(lines, line)) {
    if (line.empty()) {
      if (started) pending_blanks += "\n";
      continue;
    }
    if (line.rfind("    ", 0) != 0) break;
    block += pending_blanks + line.substr(4) + "\n";
    pending_blanks.clear();
    started = true;
  }
  return block;
}

TEST(QuotedConfigurationTest, ReadmeQuotesTheExampleFileAsItIs) {
  const std::string source = LUMATRAK_SOURCE_DIR;
  const std::string readme = ReadWholeFile(source + "/README.md");
  const std::string example = ReadWholeFile(source + "/examples/Lumatrak.CFG");
  const std::string quoted = IndentedBlockAfter(readme, "`examples/Lumatrak.CFG`:\n");
  ASSERT_FALSE(quoted.empty()) << "the README no longer quotes examples/Lumatrak.CFG";
  EXPECT_EQ(quoted, example);
}

}  // namespace
}  // namespace lumatrak::testing
