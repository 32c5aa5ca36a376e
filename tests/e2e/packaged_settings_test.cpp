// The Lumatrak.CFG that the package puts into the service's store: a value
// line too many or too few would shift every later value into the wrong
// setting (a report file named NO, requests logged to NONE).
#include <dirent.h>

#include <algorithm>
#include <string>
#include <vector>

#include "e2e.h"

namespace lumatrak::testing {
namespace {

class PackagedSettingsTest : public E2eTest {
 protected:
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    DIR* d = opendir(Path("").c_str());
    while (const dirent* entry = d ? readdir(d) : nullptr) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    if (d) closedir(d);
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(PackagedSettingsTest, HarvestsIntoTheStoreWithRequestsThereAndNoOtherFile) {
  Write("Lumatrak.CFG",
        ReadWholeFile(std::string(LUMATRAK_SOURCE_DIR) + "/packaging/Lumatrak.CFG"));
  Write("MQ.LOG", ReadWholeFile(std::string(LUMATRAK_SOURCE_DIR) + "/examples/MQ.LOG"));
  // The service's way: the log from --log, everything else from the file.
  const RunResult run = Run({"--log=MQ.LOG", "3/1/94", "3/31/94"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "");  // no report file, nor standard output
  EXPECT_EQ(Entries(),
            (std::vector<std::string>{"FREQ.LST", "LMTRK.LCK", "LMTRK94.Dat", "LMTRK94.IDX",
                                      "LMTRK94.LNK", "Lumatrak.CFG", "MQ.LOG"}));
  EXPECT_NE(Read("FREQ.LST").find("requested FILES(2345b) on 3/14/94"), std::string::npos);
}

}  // namespace
}  // namespace lumatrak::testing
