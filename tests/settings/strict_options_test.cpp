// Long options are strict: a name the program does not take, a value it does
// not take, a missing "=VALUE" or a value given to a flag stops the run.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "settings/long_options.h"
#include "settings/settings.h"
#include "settings/usage_error.h"

namespace lumatrak {
namespace {

Settings Parse(const std::vector<std::string>& args) {
  FixedClock clock({2026, 6, 1});
  Settings settings;
  ParseCommandLine(args, clock, settings);
  return settings;
}

struct RefusedCase {
  std::vector<std::string> args;
  std::string message;  // a part of what the run says
};

TEST(StrictOptionsTest, RefusedArgumentsNameWhatIsWrong) {
  const RefusedCase cases[] = {
      {{"--verbose"}, "unknown option --verbose"},
      {{"--cvs=x.csv"}, "unknown option --cvs"},
      {{"--CSV=a.csv"}, "unknown option --CSV"},  // names are exact
      {{"--"}, "unknown option --"},
      {{"--log-format=bogus"}, "--log-format=bogus: the value must be auto, classic or binkd"},
      {{"--log-format="}, "--log-format=: the value must be"},
      {{"--range=last-fortnight"}, "--range=last-fortnight: the value must be yesterday, "},
      {{"--html", "march.html"}, "--html needs its value after \"=\": --html=FILE"},
      {{"--csv"}, "--csv needs its value"},
      {{"--log"}, "--log needs its value"},
      {{"--range"}, "--range needs its value"},
      {{"--check=yes"}, "--check takes no value"},
      {{"--list="}, "--list takes no value"},
      {{"--help=x"}, "--help takes no value"},
      // The first fault stops the run, wherever it stands.
      {{"-Rr.txt", "1/1/94", "--verbose", "1/2/94"}, "unknown option --verbose"},
  };
  for (const RefusedCase& c : cases) {
    try {
      Parse(c.args);
      ADD_FAILURE() << ::testing::PrintToString(c.args) << " was taken";
    } catch (const UsageError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
          << ::testing::PrintToString(c.args) << ": " << e.what();
    }
  }
}

TEST(StrictOptionsTest, EveryOptionOfTheTableIsTakenInItsOwnForm) {
  for (const LongOption& option : kLongOptions) {
    const std::string name = std::string("--") + option.name;
    if (option.kind == LongOptionKind::kFlag) {
      EXPECT_NO_THROW(Parse({name})) << name;
      EXPECT_THROW(Parse({name + "=x"}), UsageError) << name;
      continue;
    }
    EXPECT_THROW(Parse({name}), UsageError) << name;
    if (option.values.empty()) {
      EXPECT_NO_THROW(Parse({name + "=x"})) << name;
    }
    for (const char* value : option.values) {
      EXPECT_NO_THROW(Parse({name + "=" + value})) << name << "=" << value;
      std::string upper = value;
      for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      EXPECT_NO_THROW(Parse({name + "=" + upper})) << name << "=" << upper;  // any case
    }
  }
}

TEST(StrictOptionsTest, LetterOptionsKeepTheClassicRules) {
  // Unknown letters, "-" alone and values the switches do not take change nothing.
  const Settings s = Parse({"-verbose", "-", "-Zz", "-SNO", "-Tyes"});
  EXPECT_EQ(s.screen, "YES");
  EXPECT_EQ(s.separateTimes, "NO");
  EXPECT_EQ(s.logFile, "MQ.LOG");
}

TEST(StrictOptionsTest, ChecksAndListSetTheirFlags) {
  const Settings s = Parse({"--check", "--list"});
  EXPECT_TRUE(s.extra.check);
  EXPECT_TRUE(s.extra.list);
}

}  // namespace
}  // namespace lumatrak
