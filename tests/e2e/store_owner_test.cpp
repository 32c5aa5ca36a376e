// A harvest run by hand as root in a service user's store must leave that
// user's next run able to go on: every file root creates there is the
// store's owner's.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "e2e.h"

namespace lumatrak::testing {
namespace {

constexpr uid_t kNobody = 65534;  // the user and group of RunOptions::as_nobody

const char kRootsLog[] =
    "03/14/94 10:22  1:234/56 connected at 28800 baud\r\n"
    "03/14/94 10:22  File(s) requested: FILES\r\n"
    "03/14/94 10:22  Sending FILES (2345b) as requested\r\n"
    "03/14/94 10:22  TX -S: 12345b, 00:08, 1650 cps\r\n"
    "03/15/94 02:10  2:502/123 connected at 28800 baud\r\n"
    "03/15/94 02:10  RX -R: 250000b, 02:40, 1200 cps\r\n";

const char kServicesLog[] =
    "03/16/94 08:30  3:633/260 connected at 28800 baud\r\n"
    "03/16/94 08:30  File(s) requested: NEWFILES\r\n"
    "03/16/94 08:30  Sending NEWFILES (18004b) as requested\r\n"
    "03/16/94 08:30  TX -S: 1048577b, 12:01, 1650 cps\r\n";

class StoreOwnerTest : public E2eTest {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to run as root in another user's directory";
    ASSERT_EQ(chown(dir_.path().c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(chmod(dir_.path().c_str(), 0755), 0);
  }

  // The entries of the store that are not the store owner's, as "name uid:gid".
  std::vector<std::string> NotTheOwners() const {
    std::vector<std::string> found;
    DIR* d = opendir(dir_.path().c_str());
    while (const dirent* entry = d ? readdir(d) : nullptr) {
      const std::string name = entry->d_name;
      if (name == "." || name == ".." || name == "ROOTS.LOG") continue;
      struct stat st;
      if (stat(Path(name).c_str(), &st) != 0 || st.st_uid != kNobody || st.st_gid != kNobody) {
        found.push_back(name + " " + std::to_string(st.st_uid) + ":" + std::to_string(st.st_gid));
      }
    }
    if (d) closedir(d);
    return found;
  }
};

TEST_F(StoreOwnerTest, TheOwnersNextRunGoesOnAfterARunAsRoot) {
  Write("ROOTS.LOG", kRootsLog);  // root's own input: stays root's
  const RunResult root = Run({"-S-", "-LROOTS.LOG", "-RREPORT.TXT", "3/14/94", "3/15/94"});
  ASSERT_EQ(root.exit_code, 0) << root.err;
  for (const char* made : {"LMTRK94.IDX", "LMTRK94.Dat", "LMTRK.LCK", "FREQ.LST", "REPORT.TXT"}) {
    EXPECT_TRUE(Exists(made)) << made;
  }
  EXPECT_EQ(NotTheOwners(), std::vector<std::string>{});

  // The owner's run appends to the day data and the request log, replaces
  // the index and locks the lock file, all made by root.
  RunOptions as_owner;
  as_owner.as_nobody = true;
  Write("SERVICE.LOG", kServicesLog);
  ASSERT_EQ(chown(Path("SERVICE.LOG").c_str(), kNobody, kNobody), 0);
  const RunResult owner = Run({"-S-", "-LSERVICE.LOG", "-R", "3/14/94", "3/16/94"}, as_owner);
  ASSERT_EQ(owner.exit_code, 0) << owner.err;
  for (const char* system : {"1:234/56", "2:502/123", "3:633/260"}) {
    EXPECT_NE(owner.out.find(system), std::string::npos) << system << "\n" << owner.out;
  }
  const std::string requests = Read("FREQ.LST");
  EXPECT_NE(requests.find("requested FILES(2345b) on 3/14/94"), std::string::npos) << requests;
  EXPECT_NE(requests.find("requested NEWFILES(18004b) on 3/16/94"), std::string::npos) << requests;
  EXPECT_EQ(NotTheOwners(), std::vector<std::string>{});
}

}  // namespace
}  // namespace lumatrak::testing
