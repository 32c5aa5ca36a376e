/*
 * Checks how --log and --log-format reach the extra settings, mostly through a full command-line
 * parse on fresh Settings.
 */
#include <gtest/gtest.h>

#include "settings/settings.h"

namespace lumatrak {
namespace {

Settings Parse(const std::vector<std::string>& args) {
  FixedClock clock({2026, 6, 1});
  Settings settings;
  ParseCommandLine(args, clock, settings);
  return settings;
}

// Paths are kept in the order given. The empty --log= adds no entry, and -L fills its own field
// without joining the list.
TEST(LogOptionsTest, LogIsRepeatableAndKeptAsTyped) {
  const Settings s =
      Parse({"--log=/var/log/binkd/binkd*", "-Lmq.log", "--log=old/Binkd.1", "--log="});
  EXPECT_EQ(s.extra.logs, (std::vector<std::string>{"/var/log/binkd/binkd*", "old/Binkd.1"}));
  EXPECT_EQ(s.logFile, "mq.log");  // -L keeps its meaning
}

TEST(LogOptionsTest, LongNamesAreNotCutToAText) {
  const std::string path = "/" + std::string(300, 'd') + "/binkd";
  EXPECT_EQ(Parse({"--log=" + path}).extra.logs, std::vector<std::string>{path});
}

// Values match in any case, and a later auto restores the default.
TEST(LogOptionsTest, LogFormatTakesThreeValues) {
  EXPECT_EQ(Parse({}).extra.logFormat, LogFormatChoice::kRecognise);
  EXPECT_EQ(Parse({"--log-format=binkd"}).extra.logFormat, LogFormatChoice::kBinkd);
  EXPECT_EQ(Parse({"--log-format=Classic"}).extra.logFormat, LogFormatChoice::kClassic);
  EXPECT_EQ(Parse({"--log-format=binkd", "--log-format=auto"}).extra.logFormat,
            LogFormatChoice::kRecognise);
}

// The return value tells whether the name was recognised; --logs must not match as a longer --log.
TEST(LogOptionsTest, UnknownLongOptionIsNotTaken) {
  Settings settings;
  EXPECT_FALSE(ApplyLongOption("--logs=x", settings));
  EXPECT_TRUE(ApplyLongOption("--log=x", settings));
  EXPECT_TRUE(settings.extra.logs.size() == 1);
}

}  // namespace
}  // namespace lumatrak
