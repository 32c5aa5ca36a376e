// Every file operation of a run that writes the CSV and the web page fails
// in turn, at each of its calls: each file is then the previous one, whole,
// or the new one, whole, never a part, and no temporary file is left.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e/outputs_e2e.h"

namespace lumatrak::testing {
namespace {

const char* const kOps[] = {"open", "create", "read", "write", "seek", "fsync", "rename", "close"};
constexpr char kOldCsv[] = "date,address\r\nthe previous export\r\n";
constexpr char kOldPage[] = "<!DOCTYPE html><title>the previous page</title>\n";

class Workspace : public OutputsDirectory {
 public:
  RunResult RunWithOutputs(std::map<std::string, std::string> env = {}) {
    RunOptions options;
    options.env = std::move(env);
    // One time of making for every run, so the pages compare whole.
    options.env["LUMATRAK_TODAY"] = "1997-06-01 12:00";
    return Run({"--csv=out.csv", "--html=Out.html", "-Rrep.txt", "-S-", "1/5/97", "1/31/97"},
               options);
  }

  void Prepare() {
    StoreExample();
    Write("OUT.CSV", kOldCsv);  // found ignoring case, like any existing file
    Write("out.html", kOldPage);
  }

  bool AnyTemporary() const {
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
      if (entry.path().filename().string().find(".tmp") != std::string::npos) return true;
    }
    return false;
  }
};

using OutputsFaultInjectionTest = ::testing::Test;

TEST_F(OutputsFaultInjectionTest, EveryFaultLeavesEachFileWholeOldOrNew) {
  std::string newCsv;
  std::string newPage;
  {
    Workspace clean;
    clean.Prepare();
    const RunResult r = clean.RunWithOutputs();
    ASSERT_EQ(r.exit_code, 0) << r.err;
    newCsv = clean.Read("OUT.CSV");
    newPage = clean.Read("out.html");
    ASSERT_NE(newCsv, kOldCsv);
    ASSERT_NE(newPage.find("1:234/56.7"), std::string::npos);
  }
  int faultPoints = 0;
  int keptOld = 0;
  for (const char* op : kOps) {
    const int error = std::string(op) == "write" ? 28 : 5;
    for (int k = 1;; ++k) {
      ASSERT_LT(k, 500) << op << ": the run never completed";
      const std::string context = std::string(op) + ":" + std::to_string(k);
      Workspace run;
      run.Prepare();
      const RunResult r =
          run.RunWithOutputs({{"LUMATRAK_FAULT", context + ":" + std::to_string(error)},
                              {"LUMATRAK_FAULT_REPORT", run.Path("fault.txt")}});
      if (run.Read("fault.txt") != "fired\n") {
        EXPECT_EQ(r.exit_code, 0) << context << r.err;
        break;
      }
      ++faultPoints;
      const std::string csv = run.Read("OUT.CSV");
      const std::string page = run.Read("out.html");
      EXPECT_TRUE(csv == kOldCsv || csv == newCsv) << context << ": " << csv.size() << " bytes";
      EXPECT_TRUE(page == kOldPage || page == newPage) << context << ": " << page.size();
      EXPECT_FALSE(run.Exists("out.csv")) << context;  // never a second spelling
      EXPECT_FALSE(run.AnyTemporary()) << context;
      keptOld += csv == kOldCsv;
      if (r.exit_code != 0) {
        EXPECT_EQ(r.exit_code, error) << context;
        EXPECT_EQ(r.err.rfind("lumatrak: cannot ", 0), 0u) << context << r.err;
      }
    }
  }
  // Faults met the CSV's and the page's own steps: some runs kept the old files.
  EXPECT_GE(faultPoints, 20);
  EXPECT_GE(keptOld, 8);
  std::cout << "fault points exercised: " << faultPoints << "\n";
}

}  // namespace
}  // namespace lumatrak::testing
