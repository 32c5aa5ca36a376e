// What the classic log tells of its links: each address line is a contact
// of its system, each booked transfer line a file; who called and how a
// session ended it does not say, and those figures stay not known.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harvest/harvest_fixture.h"

namespace lumatrak::testing {
namespace {

using Strings = std::vector<std::string>;

TEST_F(HarvestTest, ClassicContactsAndFilesPerSystemAndDay) {
  WriteLog({L("03/14/94", "1:1/1 connected"), L("03/14/94", "TX -S: 100b, 00:05, x"),
            L("03/14/94", "RX -R: 200b, 00:05, x"),
            // A line with a "." books nothing, and is no file.
            L("03/14/94", "TX -S: 1.5b, 00:05, x"), L("03/14/94", "2:2/2 connected"),
            L("03/14/94", "1:1/1 called again"), L("03/14/94", "TX -S: 7b, 00:01, x"),
            // After midnight, before an address line: the session goes on.
            L("03/15/94", "RX -R: 300b, 00:05, x")});
  Harvest();
  EXPECT_EQ(DayRecords(94, 3, 14),
            (Strings{"1:1/1.0 S 107b 6s R 200b 5s", "2:2/2.0 S 0b 0s R 0b 0s"}));
  EXPECT_EQ(DayFigures(94, 3, 14),
            (Strings{"1:1/1.0 contacts 2 in -/- out -/- unanswered - files 2/1 online - "
                     "failed -/-/-/-",
                     "2:2/2.0 contacts 1 in -/- out -/- unanswered - files 0/0 online - "
                     "failed -/-/-/-"}));
  EXPECT_EQ(DayFigures(94, 3, 15), (Strings{"1:1/1.0 contacts 0 in -/- out -/- unanswered - "
                                            "files 0/1 online - failed -/-/-/-"}));
}

}  // namespace
}  // namespace lumatrak::testing
