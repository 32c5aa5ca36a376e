/*
 * Checks how a string is quoted and escaped for JSON by appending each case to a buffer and
 * comparing the whole result.
 */
#include "report/json_text.h"

#include <gtest/gtest.h>

#include <string>

namespace lumatrak {
namespace {

struct EscapeCase {
  std::string text;
  std::string json;
};

TEST(JsonTextTest, EscapesWhatRfc8259RequiresAndReplacesBytesThatAreNotUtf8) {
  const EscapeCase cases[] = {
      {"", R"("")"},
      {"1:234/56.7", R"("1:234/56.7")"},
      {"say \"hi\" \\ bye", R"("say \"hi\" \\ bye")"},
      {"a\nb\rc\td", R"("a\nb\rc\td")"},
      {std::string("\0\x01\x1f", 3), R"("\u0000\u0001\u001f")"},
      {"\x7f/", "\"\x7f/\""},  // DEL and the slash need no escape
      {"K\xc3\xb6ln \xe2\x82\xac \xf0\x9f\x93\xa1",
       "\"K\xc3\xb6ln \xe2\x82\xac \xf0\x9f\x93\xa1\""},
      {"K\xf6ln", R"("K\ufffdln")"},                          // Latin-1
      {"\xc3", R"("\ufffd")"},                                // cut short at the end
      {"\xc0\xaf", R"("\ufffd\ufffd")"},                      // overlong
      {"\xed\xa0\x80", R"("\ufffd\ufffd\ufffd")"},            // a surrogate
      {"\xf4\x90\x80\x80", R"("\ufffd\ufffd\ufffd\ufffd")"},  // past U+10FFFF
  };
  for (const EscapeCase& c : cases) {
    // The leading x shows that the function appends and keeps what was there.
    std::string out = "x";
    AppendJsonString(out, c.text);
    EXPECT_EQ(out, "x" + c.json) << c.json;
  }
}

}  // namespace
}  // namespace lumatrak
