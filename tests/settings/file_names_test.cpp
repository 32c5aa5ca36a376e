// A file setting names its file as the user typed it: an existing file is
// found ignoring case, a new one is created under the typed name, and NONE
// is recognised in any case. Whole runs over a directory in memory, the
// names given on the command line and in the configuration file.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/memory_file_system.h"
#include "platform/name_resolution.h"
#include "platform/platform.h"
#include "run/program.h"

namespace lumatrak {
namespace {

constexpr char kLog[] =
    "03/14/94 10:22  1:234/56.7 connected\r\n"
    "03/14/94 10:22  TX -S: 900b, 00:03, 1650 cps\r\n"
    "03/14/94 10:23  File(s) requested: FILES\r\n"
    "03/14/94 10:23  Sending FILES (2345b)\r\n";

enum class Source { kCommandLine, kConfiguration };

// How a setting is given: its option letter or long option, and its line
// in the configuration file (0: command line only).
struct SettingWay {
  const char* name;
  const char* option;
  int line;
};

const SettingWay kReportFile{"report file", "-R", 2};
const SettingWay kSecondReportFile{"second report file", "-P", 3};
const SettingWay kRequestLog{"request log", "-F", 8};
const SettingWay kCsv{"CSV", "--csv=", 0};
const SettingWay kHtml{"HTML page", "--html=", 0};
const SettingWay kJson{"JSON", "--json=", 0};
const SettingWay kSummary{"summary", "--summary=", 0};
const SettingWay kPrometheus{"monitoring textfile", "--prometheus=", 0};
const SettingWay kLogFile{"log", "-L", 1};
const SettingWay kExclusiveList{"exclusive list", "-X", 7};
const SettingWay kIgnoreList{"ignore list", "-I", 6};

// Typed names and, for each, a name of the same file in another case.
struct Spelling {
  const char* typed;
  const char* otherCase;
};

const Spelling kSpellings[] = {
    {"march.txt", "MARCH.TXT"},
    {"March.Txt", "march.TXT"},
    {"MARCH.TXT", "march.txt"},
};

class FileNamesTest : public ::testing::Test {
 protected:
  // A whole run with the setting given the typed name, the report over
  // March 1994 going to standard output unless the setting is a report file.
  int Run(const SettingWay& way, Source source, const std::string& typed) {
    // The configuration file gives every one of the eight a value, so the
    // one under test is positional like the others.
    std::vector<std::string> lines = {"MQ.LOG", "NONE", "NONE", "NO", "NO", "NONE", "NONE", "NONE"};
    std::vector<std::string> args = {"3/1/94", "3/31/94"};
    if (way.option != std::string("-R") && way.option != std::string("-P")) args.push_back("-R");
    if (source == Source::kConfiguration) {
      lines[static_cast<size_t>(way.line - 1)] = typed;
    } else {
      args.push_back(way.option + typed);
    }
    std::string config;
    for (const std::string& line : lines) config += line + "\r\n";
    fs_.WriteFile("Lumatrak.CFG", config);
    Platform platform{fs_, console_, clock_};
    std::ostringstream out;
    std::ostringstream err;
    const int code = RunProgram(args, platform, out, err);
    EXPECT_EQ(err.str(), "");
    return code;
  }

  // The stored names that equal `name` ignoring case.
  std::vector<std::string> NamesLike(const std::string& name) const {
    std::vector<std::string> like;
    for (const std::string& stored : fs_.Names()) {
      if (EqualsIgnoringCase(stored, name)) like.push_back(stored);
    }
    return like;
  }

  std::string Report() const { return fs_.standard_output(); }

  MemoryFileSystem fs_;
  RecordingConsole console_;
  FixedClock clock_{{1997, 6, 1}};
};

std::string Context(const SettingWay& way, Source source, const std::string& typed,
                    const char* existing) {
  return std::string(way.name) +
         (source == Source::kCommandLine ? " on the command line"
                                         : " in "
                                           "the configuration file") +
         ", typed " + typed + (existing ? std::string(", existing as ") + existing : ", new");
}

std::vector<Source> SourcesOf(const SettingWay& way) {
  if (way.line == 0) return {Source::kCommandLine};
  return {Source::kCommandLine, Source::kConfiguration};
}

TEST_F(FileNamesTest, WrittenFilesKeepTheTypedNameOrTheExistingOne) {
  for (const SettingWay& way :
       {kReportFile, kSecondReportFile, kRequestLog, kCsv, kHtml, kJson, kPrometheus}) {
    for (const Source source : SourcesOf(way)) {
      for (const Spelling& spelling : kSpellings) {
        for (const char* existing : {static_cast<const char*>(nullptr), spelling.otherCase}) {
          const std::string context = Context(way, source, spelling.typed, existing);
          fs_ = MemoryFileSystem();
          fs_.WriteFile("MQ.LOG", kLog);
          if (existing) fs_.WriteFile(existing, "before\r\n");
          ASSERT_EQ(Run(way, source, spelling.typed), 0) << context;
          const std::string expected = existing ? existing : spelling.typed;
          EXPECT_EQ(NamesLike(spelling.typed), std::vector<std::string>{expected}) << context;
          const std::string content = fs_.Read(expected);
          EXPECT_NE(content, "before\r\n") << context;
          EXPECT_NE(content.find(way.option == std::string("-F") ? "FILES" : "234"),
                    std::string::npos)
              << context << ": " << content;
        }
      }
    }
  }
}

TEST_F(FileNamesTest, ReadFilesAreFoundIgnoringCase) {
  struct Input {
    SettingWay way;
    std::string content;
    const char* reportWhenFound;
    const char* reportWhenMissing;
  };
  const Input inputs[] = {
      {kLogFile, kLog, "Systems Contacted - 1", ""},  // a missing log stores nothing
      {kExclusiveList, "2:ALL\r\n", "Systems Contacted - 0", "Systems Contacted - 1"},
      {kIgnoreList, "1:ALL\r\n", "Systems Contacted - 0", "Systems Contacted - 1"},
  };
  for (const Input& input : inputs) {
    for (const Source source : SourcesOf(input.way)) {
      for (const Spelling& spelling : kSpellings) {
        for (const char* existing : {static_cast<const char*>(nullptr), spelling.otherCase}) {
          const std::string context = Context(input.way, source, spelling.typed, existing);
          fs_ = MemoryFileSystem();
          if (input.way.line != kLogFile.line) fs_.WriteFile("MQ.LOG", kLog);
          if (existing) fs_.WriteFile(existing, input.content);
          ASSERT_EQ(Run(input.way, source, spelling.typed), 0) << context;
          const char* expected = existing ? input.reportWhenFound : input.reportWhenMissing;
          if (*expected == '\0') {
            EXPECT_EQ(Report(), "") << context;
          } else {
            EXPECT_NE(Report().find(expected), std::string::npos) << context << ": " << Report();
          }
          // Reading never creates a file, nor a second spelling of one.
          EXPECT_EQ(NamesLike(spelling.typed).size(), existing ? 1u : 0u) << context;
        }
      }
    }
  }
}

TEST_F(FileNamesTest, NoneInAnyCaseTurnsAFileOff) {
  for (const SettingWay& way :
       {kReportFile, kSecondReportFile, kRequestLog, kCsv, kHtml, kJson, kSummary, kPrometheus}) {
    for (const Source source : SourcesOf(way)) {
      for (const char* none : {"none", "None", "NONE", "nOnE"}) {
        const std::string context = Context(way, source, none, nullptr);
        fs_ = MemoryFileSystem();
        fs_.WriteFile("MQ.LOG", kLog);
        ASSERT_EQ(Run(way, source, none), 0) << context;
        EXPECT_TRUE(NamesLike("none").empty()) << context;
      }
      // Only the whole value: with a blank after it, it names a file.
      const std::string context = Context(way, source, "none ", nullptr);
      fs_ = MemoryFileSystem();
      fs_.WriteFile("MQ.LOG", kLog);
      ASSERT_EQ(Run(way, source, "none "), 0) << context;
      EXPECT_EQ(NamesLike("none "), std::vector<std::string>{"none "}) << context;
    }
  }
}

}  // namespace
}  // namespace lumatrak
