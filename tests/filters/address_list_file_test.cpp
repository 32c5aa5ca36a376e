#include "filters/address_list_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filters/pattern_text.h"
#include "platform/memory_file_system.h"

namespace lumatrak {
namespace {

struct LineCase {
  const char* line;
  const char* entries;  // ListText of the list afterwards
};

// Each case starts from an empty list.
const LineCase kLineCases[] = {
    {"1:100/5 6 7", "1:100/5.* 1:100/6.* 1:100/7.*"},
    {"100/5", "1:100/5.*"},  // zone 1 in an empty list
    {"5", ""},               // no net to take
    {"2:5", ""},
    {"ALL", "1:*/*.*"},
    {"aLl", "1:*/*.*"},
    {"2:ALL", "2:*/*.*"},
    {"2:ALL/5", ""},         // "ALL" is no net number
    {"2:ALL 5", "2:*/*.*"},  // the net WILDCARD of current: the whole zone again
    {"1:100/ALL", "1:100/*.*"},
    {"1:100/all.5", "1:100/*.5"},  // a node WILDCARD whose point still orders it
    {"1:100/5.0", "1:100/5.0"},
    {"1:100/5. 1:100/ 1:100/5.ALL 1:100/x", ""},
    {"2:200/1 1:100/5. 7", "2:200/1.* 2:200/7.*"},  // a rejected word leaves current
    {"2:200/1 7 300/1", "2:200/1.* 2:200/7.* 2:300/1.*"},
    {"1:100/5 1:100/5 5", "1:100/5.*"},
    {"   1:100/5    6   ", "1:100/5.* 1:100/6.*"},
    {"1:100/5\t1:100/6", ""},  // a tab joins two addresses into one word
    {"1:100/5\t", ""},
    {"2:1/1 1:5/5 1:5/4.2", "1:5/4.2 1:5/5.* 2:1/1.*"},
    {"$10:$20/3", "16:32/3.*"},  // numbers follow the whole-text rule, hex included
    {"+1:100/5", "1:100/5.*"},
    // Field widths: beyond them a word is rejected like any text that does not read.
    {"255:65535/65535.65535 0:0/0.0", "0:0/0.0 255:65535/65535.65535"},
    {"256:1/1 -1:1/1 1:65536/1 1:-1/1 1:1/65536 1:1/1.65536 1:1/1.-1", ""},
    {"99999999999:1/1", ""},
    // 65000 is WILDCARD wherever it is written; a zone WILDCARD fixes node and point.
    {"1:65000/5.3", "1:*/*.*"},
    {"1:100/65000 1:100/5.65000", "1:100/5.* 1:100/*.*"},
    {"1:100/5.3:4", ""},
    {"1:100/5/6", ""},
};

TEST(AddressListFileTest, WordsOfOneLine) {
  for (const LineCase& c : kLineCases) {
    PatternList list;
    ParseAddressListLine(c.line, list);
    EXPECT_EQ(ListText(list), c.entries) << "line: " << c.line;
  }
}

TEST(AddressListFileTest, CurrentIsTheEntryOfTheLastAcceptedWord) {
  PatternList list;
  ParseAddressListLine("2:200/1 1:100/5 x", list);
  ASSERT_NE(list.current(), nullptr);
  EXPECT_EQ(PatternText(*list.current()), "1:100/5.*");
  ParseAddressListLine("2:200/1", list);  // already there: becomes current again
  EXPECT_EQ(PatternText(*list.current()), "2:200/1.*");
}

TEST(AddressListFileTest, DefaultsCarryFromLineToLine) {
  PatternList list;
  ParseAddressListLine("2:200/1", list);
  ParseAddressListLine("7", list);
  ParseAddressListLine("300/1", list);
  ParseAddressListLine("3:ALL", list);
  ParseAddressListLine("9", list);
  EXPECT_EQ(ListText(list), "2:200/1.* 2:200/7.* 2:300/1.* 3:*/*.*");
}

class LoadAddressListTest : public ::testing::Test {
 protected:
  PatternList Load(const std::string& name) {
    PatternList list;
    LoadAddressList(fs_, name, list);
    return list;
  }
  MemoryFileSystem fs_;
};

TEST_F(LoadAddressListTest, MissingFileGivesAnEmptyList) {
  EXPECT_EQ(Load("NOFILE.LST").count(), 0);
}

TEST_F(LoadAddressListTest, ReadsEveryLineWithDosLineRules) {
  // CR, CR LF and LF line ends; Ctrl-Z ends the text; names ignore case.
  fs_.WriteFile("list.txt",
                "1:100/5\r2:ALL\r\n300/1\n 4:1/1 \x1a"
                "5:1/1\r\n");
  EXPECT_EQ(ListText(Load("LIST.TXT")), "1:100/5.* 2:300/1.* 2:*/*.* 4:1/1.*");
}

TEST_F(LoadAddressListTest, OnlyTheFirst255CharactersOfALineCount) {
  // The word that straddles character 255 is cut to "1:100/12" there.
  std::string line(247, ' ');
  line += "1:100/123 1:100/7";
  ASSERT_EQ(line.size(), 264u);
  fs_.WriteFile("LIST", line + "\r\n1:100/9\r\n");
  EXPECT_EQ(ListText(Load("LIST")), "1:100/9.* 1:100/12.*");
}

}  // namespace
}  // namespace lumatrak
