// One year harvested from the classic log and then from binkd's, through
// the real binary: the figures file made for the classic log's contacts and
// files is rewritten to carry sessions too, and every day keeps its figures.
#include <gtest/gtest.h>

#include <string>

#include "e2e/e2e.h"
#include "support/temp_dir.h"

namespace lumatrak::testing {
namespace {

constexpr char kBinkdLog[] =
    "  16 Dec 10:00:00 [100] BEGIN, binkd/1.1a-115/Linux -s /etc/binkd/binkd.cfg\n"
    "+ 16 Dec 10:00:01 [101] incoming session with 10.0.0.9\n"
    "+ 16 Dec 10:00:01 [101] addr: 2:5020/2@fidonet\n"
    "+ 16 Dec 10:00:30 [101] rcvd: a.pkt (1000, 1000.00 CPS, 2:5020/2@fidonet)\n"
    "+ 16 Dec 10:00:31 [101] done (from 2:5020/2@fidonet, OK, S/R: 0/1 (0/1000 bytes))\n";

constexpr char kBinkdDay[] = "1994-12-16,2:5020/2.0,0,1000,0,1,1,0,0,0,0,0,1,30\r\n";

class MixedLogsTest : public E2eTest {
 protected:
  std::string Csv(const std::string& from, const std::string& to) {
    const RunResult r = Run({"-S-", "--csv=-", from, to});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    return r.out;
  }
  // The figures file's format version, from its header.
  int LinksVersion() const { return static_cast<unsigned char>(Read("LMTRK94.LNK").at(8)); }
};

TEST_F(MixedLogsTest, BinkdDaysAfterClassicDaysWidenTheFiguresFile) {
  Write("MQ.LOG", ReadWholeFile(std::string(LUMATRAK_SOURCE_DIR) + "/examples/MQ.LOG"));
  const RunResult classic = Run({"-S-", "-LMQ.LOG"});
  ASSERT_EQ(classic.exit_code, 0) << classic.err;
  EXPECT_EQ(LinksVersion(), 2);
  const std::string march = Csv("3/1/94", "3/31/94");
  ASSERT_NE(march.find("\r\n1994-03-"), std::string::npos) << march;

  Write("binkd", kBinkdLog);
  SetFileDate(Path("binkd"), 1994, 12, 20);
  const RunResult binkd = Run({"-S-", "--log=binkd"});
  ASSERT_EQ(binkd.exit_code, 0) << binkd.err;
  EXPECT_EQ(LinksVersion(), 1);
  EXPECT_FALSE(Exists("LMTRK94.LNK.TMP"));
  // A record for each day data record, every one in the wider layout.
  EXPECT_EQ(Read("LMTRK94.LNK").size(), 16 + Read("LMTRK94.Dat").size() / 27 * 53);
  EXPECT_EQ(Csv("3/1/94", "3/31/94"), march);
  const std::string december = Csv("12/1/94", "12/31/94");
  EXPECT_EQ(december.substr(december.find("\r\n") + 2), kBinkdDay);
}

}  // namespace
}  // namespace lumatrak::testing
