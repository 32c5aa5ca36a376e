/*
 * Pins down shell-style matching of file names: the pattern must cover the whole name, letter case
 * does not count, and a leading dot needs a dot in the pattern. HasWildcard is checked separately,
 * on patterns and on a plain path.
 */
#include "text/name_pattern.h"

#include <gtest/gtest.h>

namespace lumatrak {
namespace {

struct PatternCase {
  const char* pattern;
  const char* name;
  bool matches;
};

TEST(NamePatternTest, ShellWildcardsIgnoringCase) {
  // In "xxaxxbxxcxc" the first c after b is not the end of the name, so the last star has to
  // stretch on to the final c. In "[]x]" the first "]" is a member of the set and the second
  // closes it.
  const PatternCase cases[] = {
      {"binkd*", "binkd", true},
      {"binkd*", "binkd.1", true},
      {"binkd*", "binkd.2.gz", true},
      {"binkd*", "BINKD.3.GZ", true},
      {"binkd*", "xbinkd", false},
      {"binkd.?", "binkd.1", true},
      {"binkd.?", "binkd.10", false},
      {"binkd.?", "binkd.", false},
      {"*.gz", "binkd.2.gz", true},
      {"*.gz", "binkd.gz.1", false},
      {"b*d*1", "binkd.1", true},
      {"*a*b*c", "xxaxxbxxcxc", true},
      {"*a*b*c", "xxaxxbxxcx", false},
      {"binkd.[1-3]*", "binkd.2.gz", true},
      {"binkd.[1-3]*", "binkd.4.gz", false},
      {"binkd.[!1]", "binkd.2", true},
      {"binkd.[^1]", "binkd.1", false},
      {"[]x]", "]", true},
      {"a[b", "a[b", true},  // "[" without "]" stands for itself
      {"a[b", "ab", false},
      {"*", ".hidden", false},  // as in the shell
      {".*", ".hidden", true},
      {"*", "", true},
      {"", "", true},
      {"", "a", false},
  };
  for (const PatternCase& c : cases) {
    EXPECT_EQ(MatchesPattern(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
  }
}

TEST(NamePatternTest, WildcardsAreStarQuestionAndBracket) {
  EXPECT_TRUE(HasWildcard("binkd*"));
  EXPECT_TRUE(HasWildcard("binkd.?"));
  EXPECT_TRUE(HasWildcard("binkd.[12]"));
  EXPECT_FALSE(HasWildcard("/var/log/binkd/binkd.1"));
}

}  // namespace
}  // namespace lumatrak
