// The manual page and --help name every option the program accepts, and the
// program accepts every option they name; the README, the manual page and
// --help give the program's own list of exit codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "e2e/e2e.h"
#include "platform/exit_codes.h"
#include "settings/long_options.h"
#include "settings/settings.h"

namespace lumatrak::testing {
namespace {

std::string ManualPage() {
  return ReadWholeFile(std::string(LUMATRAK_SOURCE_DIR) + "/docs/lumatrak.1");
}

std::string Readme() { return ReadWholeFile(std::string(LUMATRAK_SOURCE_DIR) + "/README.md"); }

// Text as read: without Markdown's code marks and roff's font changes and
// escapes, dashes as "-", every run of blanks and line ends as one blank.
std::string Plain(std::string text) {
  const std::pair<std::string_view, std::string_view> replacements[] = {
      {"`", ""},   {"\\fB", ""}, {"\\fR", ""},   {"\\fI", ""},          {"\\fP", ""},
      {"\\&", ""}, {"\\-", "-"}, {"\\(en", "-"}, {"\xE2\x80\x93", "-"},
  };
  for (const auto& [from, to] : replacements) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
      text.replace(at, from.size(), to);
      at += to.size();
    }
  }
  return std::regex_replace(text, std::regex("\\s+"), " ");
}

// The part of `text` from the line `heading` to the next heading that starts
// like it (`prefix`).
std::string Section(const std::string& text, const std::string& heading,
                    const std::string& prefix) {
  const size_t start = text.find("\n" + heading + "\n");
  if (start == std::string::npos) return "";
  const size_t body = start + heading.size() + 2;
  const size_t end = text.find("\n" + prefix, body);
  return text.substr(body, end == std::string::npos ? std::string::npos : end - body);
}

using CodeList = std::vector<std::pair<std::string, std::string>>;  // code, meaning

std::string CodeText(const ExitCodeMeaning& code) {
  std::string text = std::to_string(code.first);
  if (code.last != code.first) text.append("-").append(std::to_string(code.last));
  return text;
}

// The rows of the README's table "| code | meaning |".
CodeList ReadmeExitCodes() {
  CodeList codes;
  const std::regex row("\\| ([^|]+) \\| ([^|]+) \\|");
  const std::string section = Section(Readme(), "## Exit codes", "## ");
  for (auto it = std::sregex_iterator(section.begin(), section.end(), row);
       it != std::sregex_iterator(); ++it) {
    const std::string code = Plain((*it)[1]);
    if (code == "code" || code.find("---") != std::string::npos) continue;
    codes.emplace_back(code, Plain((*it)[2]));
  }
  return codes;
}

// The entries of the manual page's EXIT STATUS section: ".TP", ".B code", text.
CodeList ManualExitCodes() {
  CodeList codes;
  const std::string section = Section(ManualPage(), ".SH EXIT STATUS", ".SH ");
  const std::regex entry("\\.TP\n\\.B ([^\n]+)\n((?:[^.\n][^\n]*\n?)+)");
  for (auto it = std::sregex_iterator(section.begin(), section.end(), entry);
       it != std::sregex_iterator(); ++it) {
    codes.emplace_back(Plain((*it)[1]), Plain((*it)[2]));
  }
  return codes;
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

// The roff spelling of a long option's name: each "-" as "\-".
std::string RoffName(std::string_view name) {
  std::string roff;
  for (const char c : name) roff += c == '-' ? std::string("\\-") : std::string(1, c);
  return roff;
}

TEST(DocumentationTest, EveryLongOptionIsDocumentedInBoth) {
  const std::string manual = ManualPage();
  RunOptions options;
  const RunResult help = RunBinary(LUMATRAK_BINARY, {"--help"}, options);
  ASSERT_EQ(help.exit_code, 0);
  const std::string plain_help = Plain(help.out);
  const std::string plain_manual = Plain(manual);
  for (const LongOption& option : kLongOptions) {
    const std::string name = option.name;
    // An entry of its own in --help and in the manual's OPTIONS section:
    // "  --csv=FILE" and ".BI \-\-csv= file", or "  --check" and ".B \-\-check".
    if (option.kind == LongOptionKind::kValue) {
      EXPECT_NE(help.out.find("\n  --" + name + "="), std::string::npos) << name;
      EXPECT_NE(manual.find("\n.BI \\-\\-" + RoffName(name) + "= "), std::string::npos) << name;
    } else {
      EXPECT_NE(help.out.find("\n  --" + name + " "), std::string::npos) << name;
      EXPECT_NE(manual.find("\n.B \\-\\-" + RoffName(name) + "\n"), std::string::npos) << name;
    }
    // Each value the option takes is named in both.
    for (const char* value : option.values) {
      EXPECT_NE(plain_help.find(value), std::string::npos) << name << "=" << value;
      EXPECT_NE(plain_manual.find(value), std::string::npos) << name << "=" << value;
    }
  }
  // And --help names no long option the program does not take.
  const std::regex long_option("\n  --([a-z-]+)");
  for (auto it = std::sregex_iterator(help.out.begin(), help.out.end(), long_option);
       it != std::sregex_iterator(); ++it) {
    EXPECT_NE(FindLongOption((*it)[1].str()), nullptr) << (*it)[1];
  }
}

// The README's table of options has a row for each long option, spelt as
// the command line takes it.
TEST(DocumentationTest, EveryLongOptionHasARowInTheReadmesTable) {
  const std::string table = Section(Readme(), "### Options", "#");
  for (const LongOption& option : kLongOptions) {
    const std::string name = option.name;
    const std::string row =
        option.kind == LongOptionKind::kValue ? "\n| `--" + name + "=" : "\n| `--" + name + "`";
    EXPECT_NE(table.find(row), std::string::npos) << name;
  }
}

// Each document gives exactly the program's codes, in its order, each with
// the program's meaning (the README and the manual may say more after it).
TEST(DocumentationTest, ReadmeAndManualGiveTheProgramsExitCodes) {
  for (const auto& [document, codes] :
       {std::pair{"README", ReadmeExitCodes()}, std::pair{"manual page", ManualExitCodes()}}) {
    ASSERT_EQ(codes.size(), std::size(kExitCodes)) << document;
    for (size_t i = 0; i < codes.size(); ++i) {
      EXPECT_EQ(codes[i].first, CodeText(kExitCodes[i])) << document;
      EXPECT_EQ(codes[i].second.rfind(kExitCodes[i].meaning, 0), 0u)
          << document << ", code " << codes[i].first << ": " << codes[i].second;
    }
  }
}

TEST(DocumentationTest, HelpGivesTheProgramsExitCodes) {
  RunOptions options;
  const RunResult help = RunBinary(LUMATRAK_BINARY, {"--help"}, options);
  ASSERT_EQ(help.exit_code, 0);
  const std::string text = Plain(help.out);
  for (const ExitCodeMeaning& code : kExitCodes) {
    const std::string entry = CodeText(code).append(" ").append(code.meaning);
    EXPECT_NE(text.find(" " + entry), std::string::npos) << CodeText(code);
  }
}

// Wherever the README or the manual page gives the exit code of a damaged or
// cut compressed log, outside the lists too, it is the program's.
TEST(DocumentationTest, EveryMentionOfACompressedLogsExitCodeIsTheProgramsOwn) {
  const std::regex code("exit (code|status) ([0-9]+)");
  for (const auto& [document, text] :
       {std::pair{"README", Plain(Readme())}, std::pair{"manual page", Plain(ManualPage())}}) {
    int mentions = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), code);
         it != std::sregex_iterator(); ++it) {
      // The sentence, clause or list item around the code.
      const size_t at = static_cast<size_t>(it->position());
      size_t from = 0;
      size_t to = text.size();
      for (const char* boundary : {". ", "; ", " - "}) {
        const size_t before = text.rfind(boundary, at);
        if (before != std::string::npos) from = std::max(from, before);
        to = std::min(to, text.find(boundary, at));
      }
      const std::string sentence = text.substr(from, to - from);
      if (sentence.find("compressed") == std::string::npos) continue;
      ++mentions;
      EXPECT_EQ(std::stoi((*it)[2]), kExitDamagedCompressedLog) << document << ": " << sentence;
    }
    EXPECT_GE(mentions, 1) << document;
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
