// A store from before the link figures were kept is harvested on: its days
// and index entries stay byte for byte, their figures read as not known, and
// the days the harvest adds carry figures.
#include <gtest/gtest.h>

#include <string>

#include "e2e/e2e.h"
#include "e2e/stored_links.h"
#include "platform/posix_file_system.h"
#include "store/day_record.h"
#include "store/format.h"
#include "store/statistics_store.h"
#include "store/year_index.h"

namespace lumatrak::testing {
namespace {

class OldStoreTest : public E2eTest {
 protected:
  // Stores March 13 and 14 of 1994 as the earlier versions did: day data
  // and index only, with the store's own writer. The log holds March 14
  // to 16: the harvest passes over the stored 14th.
  void WriteOldStore() {
    ScopedChdir here(dir_.path());
    PosixFileSystem fs;
    StatisticsStore store(fs);
    store.LoadYearIndex(94);
    DayRecord a;
    a.address = {1, 234, 56, 0};
    a.bytesSent = Real6::FromInteger(1000);
    a.sendSeconds = 3;
    DayRecord b;
    b.address = {2, 5020, 1, 0};
    b.bytesReceived = Real6::FromInteger(2048);
    b.receiveSeconds = 5;
    store.FlushDay({a, b}, {3, 13, 94});
    store.FlushDay({b}, {3, 14, 94});
    store.SaveYearIndex(94);
  }
};

TEST_F(OldStoreTest, OldDaysStayAndReadAsNotKnownNewDaysCarryFigures) {
  WriteOldStore();
  const std::string oldIndex = Read("LMTRK94.IDX");
  const std::string oldData = Read("LMTRK94.Dat");
  ASSERT_FALSE(Exists("LMTRK94.LNK"));
  Write("MQ.LOG", ReadWholeFile(std::string(LUMATRAK_SOURCE_DIR) + "/examples/MQ.LOG"));

  const RunResult run = Run({"-S-", "-LMQ.LOG"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "");

  // The old records are where they were; the new ones follow them.
  const std::string data = Read("LMTRK94.Dat");
  ASSERT_GT(data.size(), oldData.size());
  EXPECT_EQ(data.substr(0, oldData.size()), oldData);
  const std::string index = Read("LMTRK94.IDX");
  const YearIndex before = YearIndex::Decode(reinterpret_cast<const uint8_t*>(oldIndex.data()));
  const YearIndex after = YearIndex::Decode(reinterpret_cast<const uint8_t*>(index.data()));
  for (int day : {13, 14}) EXPECT_EQ(after.At(3, day), before.At(3, day)) << "3/" << day;

  const std::map<std::string, LinkFigures> figures = StoredLinkFigures(dir_.path());
  int oldDays = 0;
  int newDays = 0;
  for (const auto& [key, f] : figures) {
    const bool old = key.rfind("94/3/13 ", 0) == 0 || key.rfind("94/3/14 ", 0) == 0;
    if (old) {
      ++oldDays;
      EXPECT_EQ(f.known, 0) << key;
    } else {
      ++newDays;
      EXPECT_TRUE(f.Knows(LinkFigures::kContacts | LinkFigures::kFiles)) << key;
      EXPECT_FALSE(f.Knows(LinkFigures::kSessions)) << key;
    }
  }
  EXPECT_EQ(oldDays, 3);
  EXPECT_GT(newDays, 0);

  // The CSV leaves the old days' link columns empty and fills the new ones'
  // that the log tells (contacts are not a column; files are).
  const RunResult csv = Run({"-S-", "-RNONE", "--csv=-", "3/13/94", "3/16/94"});
  ASSERT_EQ(csv.exit_code, 0) << csv.err;
  EXPECT_NE(csv.out.find("1994-03-13,1:234/56.0,1000,0,3,0,,,,,,,,\r\n"), std::string::npos)
      << csv.out;
  EXPECT_NE(csv.out.find("1994-03-14,2:5020/1.0,0,2048,0,5,,,,,,,,\r\n"), std::string::npos)
      << csv.out;
  EXPECT_NE(csv.out.find("\n1994-03-15,1:234/56.0,0,77000,0,52,,,,,,0,1,\r\n"), std::string::npos)
      << csv.out;
}

}  // namespace
}  // namespace lumatrak::testing
