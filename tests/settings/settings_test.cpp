/*
 * Checks the settings that result from defaults, the configuration file and the command line,
 * applied in that order to one Settings object. The fixture keeps the configuration in a file
 * system in memory and the date in a fixed clock, so a test writes its file first and then calls
 * Load. Most checks read the named members; the table of letter options uses the numbered Field
 * access, which counts the eight classic settings from 1.
 */
#include "settings/settings.h"

#include <gtest/gtest.h>

#include "platform/memory_file_system.h"

namespace lumatrak {
namespace {

class SettingsTest : public ::testing::Test {
 protected:
  // The file must be read before the arguments are parsed, or it would overwrite what the user
  // typed. Each call builds new Settings, so table rows do not affect one another, but a file
  // written to fs_ stays for later calls in the same test.
  Settings Load(const std::vector<std::string>& args = {}) {
    Settings settings;
    ReadConfigurationFile(fs_, settings);
    ParseCommandLine(args, clock_, settings);
    return settings;
  }
  void Config(const std::string& text) { fs_.WriteFile("Lumatrak.CFG", text); }

  MemoryFileSystem fs_;
  // The year 1996 is what a date typed without a year receives.
  FixedClock clock_{{1996, 6, 1}};
};

TEST_F(SettingsTest, DefaultsWithoutConfigurationOrArguments) {
  const Settings s = Load();
  EXPECT_EQ(s.logFile, "MQ.LOG");
  EXPECT_EQ(s.reportFile, "NONE");
  EXPECT_EQ(s.secondReportFile, "NONE");
  EXPECT_EQ(s.screen, "YES");
  EXPECT_EQ(s.separateTimes, "NO");
  EXPECT_EQ(s.ignoreListFile, "NONE");
  EXPECT_EQ(s.exclusiveListFile, "NONE");
  EXPECT_EQ(s.fileRequestLog, "FREQ.LST");
  EXPECT_FALSE(s.startDate.valid());
  EXPECT_FALSE(s.endDate.valid());
}

// Comments, empty lines and lines of spaces take no position. The four values left therefore fill
// settings 1 to 4, and the later ones keep their defaults.
TEST_F(SettingsTest, ConfigurationValuesArePositionalNamesAsTyped) {
  Config(
      "% comment\r\n  % indented comment\r\nd:\\mail\\mq.log\r\nrep.txt\r\n\r\n   \r\n"
      "second.txt\r\nno\r\n");
  const Settings s = Load();
  EXPECT_EQ(s.logFile, "d:\\mail\\mq.log");
  EXPECT_EQ(s.reportFile, "rep.txt");
  EXPECT_EQ(s.secondReportFile, "second.txt");  // empty and blank lines are skipped
  EXPECT_EQ(s.screen, "NO");                    // a switch is upper-cased
  EXPECT_EQ(s.separateTimes, "NO");
  EXPECT_EQ(s.fileRequestLog, "FREQ.LST");
}

// A line holding only a tab counts as a value, unlike a line of spaces, so it fills the third
// setting.
TEST_F(SettingsTest, ConfigurationKeepsTrailingBlanksAndTabs) {
  Config("x\nnone \n\t\n");
  const Settings s = Load();
  EXPECT_EQ(s.reportFile, "none ");  // not "NONE": the report file stays on
  EXPECT_EQ(s.secondReportFile, "\t");
}

// The ninth value is dropped without an error. A switch given something other than yes or no in
// the file keeps that text, as "4" and "5" show.
TEST_F(SettingsTest, ConfigurationReadsEightValuesAndIgnoresMore) {
  Config("1\n2\n3\n4\n5\n6\n7\n8\nnine\n% comment after\n");
  Settings s = Load();
  for (int k = 1; k <= 8; ++k) EXPECT_EQ(s.Field(k), std::to_string(k));
}

TEST_F(SettingsTest, ConfigurationOnlyCommentsChangesNothing) {
  Config("% a\n%b\n");
  EXPECT_EQ(Load().logFile, "MQ.LOG");
}

TEST_F(SettingsTest, ConfigurationFoundInAnyCase) {
  fs_.WriteFile("LUMATRAK.cfg", "other.log\n");
  EXPECT_EQ(Load().logFile, "other.log");
}

// The field is the number passed to Field, the same as the value's position in the configuration
// file.
struct OptionCase {
  std::vector<std::string> args;
  int field;
  std::string value;
};

// The option letter works in either case, and what follows it is the value. Several arguments in a
// row show that a later one wins, or that an unknown switch value leaves the earlier state. The
// cut to 255 characters includes the option itself, so -L with 300 letters keeps 255 - 2 = 253.
TEST_F(SettingsTest, Options) {
  const OptionCase cases[] = {
      {{"-ld:\\x.log"}, 1, "d:\\x.log"},
      {{"-Lmail/mq.log"}, 1, "mail/mq.log"},
      {{"-R"}, 2, ""},
      {{"-rreport.txt"}, 2, "report.txt"},
      {{"-rReport.Txt"}, 2, "Report.Txt"},
      {{"-Pp.txt"}, 3, "p.txt"},
      {{"-S-"}, 4, "NO"},
      {{"-s-"}, 4, "NO"},
      {{"-S-", "-S+"}, 4, "YES"},
      {{"-S-", "-S"}, 4, "YES"},
      {{"-S-", "-SNO"}, 4, "NO"},  // other values leave the switch unchanged
      {{"-T"}, 5, "YES"},
      {{"-t+"}, 5, "YES"},
      {{"-T", "-T-"}, 5, "NO"},
      {{"-Tyes"}, 5, "NO"},
      {{"-Iign.lst"}, 6, "ign.lst"},
      {{"-Xonly.lst"}, 7, "only.lst"},
      {{"-Fnone"}, 8, "NONE"},
      {{"-FNoNe"}, 8, "NONE"},
      {{"-Fnone "}, 8, "none "},                 // a whole value only
      {{"-Zzz", "-", "-verbose"}, 1, "MQ.LOG"},  // unknown letters and "-" alone are ignored
      {{"-L" + std::string(300, 'a')}, 1, std::string(253, 'a')},  // arguments are cut to 255
  };
  for (const OptionCase& c : cases) {
    Settings s = Load(c.args);
    EXPECT_EQ(s.Field(c.field), c.value) << ::testing::PrintToString(c.args);
  }
}

// The file turns the screen off and names x.log; both must give way to the arguments.
TEST_F(SettingsTest, CommandLineOverridesConfiguration) {
  Config("x.log\nnone\nnone\nno\n");
  const Settings s = Load({"-S+", "-Ly.log"});
  EXPECT_EQ(s.screen, "YES");
  EXPECT_EQ(s.logFile, "y.log");
}

// The word none is stored in capitals whatever its typed case, so "NONE" is the one spelling to
// compare with. The match covers the whole value, including blanks.
TEST_F(SettingsTest, ConfigurationNoneInAnyCase) {
  Config("x.log\nNone\nnOnE\nYes\nno\nnone\nNONE \nNone\n");
  const Settings s = Load();
  EXPECT_EQ(s.reportFile, "NONE");
  EXPECT_EQ(s.secondReportFile, "NONE");
  EXPECT_EQ(s.screen, "YES");
  EXPECT_EQ(s.separateTimes, "NO");
  EXPECT_EQ(s.ignoreListFile, "NONE");
  EXPECT_EQ(s.exclusiveListFile, "NONE ");  // with a blank it names a file
  EXPECT_EQ(s.fileRequestLog, "NONE");
}

// Rows that leave out the last member expect the monitoring file to be off.
struct LongOptionCase {
  std::vector<std::string> args;
  std::string csv;
  std::string html;
  std::string prometheus = "NONE";
};

// A file setting has three states: "NONE" is off, an empty string is standard output, and anything
// else is a name. Both "-" and an empty value select standard output. The value starts after the
// first equals sign, so --html=x=y.html names x=y.html.
TEST_F(SettingsTest, LongOptions) {
  const LongOptionCase cases[] = {
      {{}, "NONE", "NONE"},
      {{"--csv=March.csv", "--html=web/March.HTML"}, "March.csv", "web/March.HTML"},
      {{"--csv=-", "--html=-"}, "", ""},  // standard output
      {{"--csv=", "--html="}, "", ""},
      {{"--csv=a.csv", "--csv=none"}, "NONE", "NONE"},  // a later option wins
      {{"--html=a", "--html=None"}, "NONE", "NONE"},
      {{"--csv=none ", "--html=x=y.html"}, "none ", "x=y.html"},
      {{"-csv=b"}, "NONE", "NONE"},  // a letter option: C is none of the eight
      {{"--csv=" + std::string(300, 'c')}, std::string(300, 'c'), "NONE"},  // not cut
      {{"--prometheus=/var/lib/node-exporter/lumatrak.prom"},
       "NONE",
       "NONE",
       "/var/lib/node-exporter/lumatrak.prom"},
      {{"--prometheus=-", "--csv=a.csv"}, "a.csv", "NONE", ""},
      {{"--prometheus=a.prom", "--prometheus=None"}, "NONE", "NONE", "NONE"},
  };
  for (const LongOptionCase& c : cases) {
    const Settings s = Load(c.args);
    EXPECT_EQ(s.extra.csvFile, c.csv) << ::testing::PrintToString(c.args);
    EXPECT_EQ(s.extra.htmlFile, c.html) << ::testing::PrintToString(c.args);
    EXPECT_EQ(s.extra.prometheusFile, c.prometheus) << ::testing::PrintToString(c.args);
  }
}

// Long options must neither change a numbered setting nor be counted as one of the date arguments.
TEST_F(SettingsTest, LongOptionsLeaveTheEightAlone) {
  const Settings s = Load({"--csv=a.csv", "--html=b.html", "1/1/94", "1/2/94"});
  const Settings plain = Load({"1/1/94", "1/2/94"});
  for (int k = 1; k <= kSettingCount; ++k) {
    // The copies are temporaries that are not const, unlike s and plain.
    EXPECT_EQ(Settings(s).Field(k), Settings(plain).Field(k)) << k;
  }
  EXPECT_EQ(s.startDate, plain.startDate);
  EXPECT_EQ(s.endDate, plain.endDate);
}

struct DateArgsCase {
  std::vector<std::string> args;
  DateTriple start;
  DateTriple end;
};

// An argument of five characters gets the year appended: 12/25 becomes 12/25/96. 1/2/3 is also
// five long, so it turns into 1/2/3/96 and is rejected, while 1/2/03 is read as typed. Only two
// digits of the year are read, so 1999 gives 19. A third date replaces the second, and a pair in
// this form is not sorted: 5/10/97 stays the start before 5/1/97.
TEST_F(SettingsTest, DateArguments) {
  const DateArgsCase cases[] = {
      {{"12/25"}, {12, 25, 96}, {}},  // today's year is appended
      {{"12/25/99"}, {12, 25, 99}, {}},
      {{"1/2/3"}, {}, {}},  // 5 characters: becomes 1/2/3/96, year "3/" does not read
      {{"1/2/03"}, {1, 2, 3}, {}},
      {{"12/25/1999"}, {12, 25, 19}, {}},
      {{"0/5/99", "12-25-99", "12/25/"}, {}, {}},
      {{"13/40/99"}, {13, 40, 99}, {}},
      {{"1/1/94", "-S-", "2/1/94", "3/1/94"}, {1, 1, 94}, {3, 1, 94}},
      {{"-Rx", "5/10/97", "-T", "5/1/97"}, {5, 10, 97}, {5, 1, 97}},
      {{""}, {}, {}},
  };
  for (const DateArgsCase& c : cases) {
    const Settings s = Load(c.args);
    EXPECT_EQ(s.startDate.month, c.start.month) << ::testing::PrintToString(c.args);
    // For a date expected to be unset only the month is compared; day and year are left unchecked.
    if (c.start.valid()) {
      EXPECT_EQ(s.startDate, c.start) << ::testing::PrintToString(c.args);
    }
    EXPECT_EQ(s.endDate.month, c.end.month) << ::testing::PrintToString(c.args);
    if (c.end.valid()) {
      EXPECT_EQ(s.endDate, c.end) << ::testing::PrintToString(c.args);
    }
  }
}

// The clock has to be moved before Load, because the year is taken from it during the parse. From
// 2005 the stored year is the number 5.
TEST_F(SettingsTest, ShortDateInYearEndingIn05) {
  clock_.Set({2005, 3, 1});
  EXPECT_EQ(Load({"12/25"}).startDate, (DateTriple{12, 25, 5}));
}

}  // namespace
}  // namespace lumatrak
