// Damaged and hostile files through the real binary. Each ends in a run that
// completes or in the fatal stop with its number: never a crash or a hang.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <random>

#include "e2e/e2e.h"
#include "e2e/generated_store.h"
#include "e2e/store_check.h"

namespace lumatrak::testing {
namespace {

// By the time this is harvested, 3/14 holds two systems and 3/15 one, so the index points 3/14 at
// records 1 to 2 and 3/15 at record 3. 1:234/56 is met on both days and 2:502/123 on 3/14 alone,
// which is what the tests below tell the days apart by.
constexpr char kDay[] =
    "03/14/94 10:00  1:234/56 connected\r\n"
    "03/14/94 10:00  TX -S: 500b, 00:03, 166 cps\r\n"
    "03/14/94 10:01  2:502/123 connected\r\n"
    "03/14/94 10:01  RX -R: 1000b, 01:00, 16 cps\r\n"
    "03/15/94 10:00  1:234/56 connected\r\n"
    "03/15/94 10:00  RX -R: 7b, 00:01, 7 cps\r\n";

class HostileFilesTest : public E2eTest {
 protected:
  // The clock is pinned well after March 1994, because a harvest leaves the lines of the current
  // day for a later run.
  RunResult Lumatrak(std::vector<std::string> args, RunOptions options = {}) {
    options.env["LUMATRAK_TODAY"] = "2024-06-01";
    args.insert(args.begin(), "-S-");
    return Run(args, options);
  }
  // A run with -R harvests first, so an MQ.LOG in the directory is read again before the report is
  // made.
  RunResult ReportMarch94() { return Lumatrak({"-R", "3/1/94", "3/31/94"}); }

  // Index bytes with one entry set.
  static std::string IndexWith(int month, int day, int32_t first, int32_t last) {
    // 2976 is 12 months of 31 days at 8 bytes each. 3/14 lands at ((3 - 1) * 31 + 13) * 8 = 600.
    std::string index(2976, '\0');
    const size_t at = static_cast<size_t>(((month - 1) * 31 + (day - 1)) * 8);
    // Both numbers are stored low byte first. Going through unsigned keeps the bit pattern of a
    // negative number, so -3 becomes FD FF FF FF.
    for (int i = 0; i < 4; ++i) {
      index[at + i] = static_cast<char>(static_cast<uint32_t>(first) >> (8 * i));
      index[at + 4 + i] = static_cast<char>(static_cast<uint32_t>(last) >> (8 * i));
    }
    return index;
  }
};

TEST_F(HostileFilesTest, RandomBytesLogCompletes) {
  // A fixed seed gives the same four megabytes on each run, so a failure can be repeated.
  std::mt19937 random(99);
  std::string log(4 << 20, '\0');
  for (char& c : log) c = static_cast<char>(random());
  Write("MQ.LOG", log);
  const RunResult r = Lumatrak({});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  ExpectStoreWhole(dir_.path());
}

TEST_F(HostileFilesTest, NulAndHighBytesInLinesAreText) {
  constexpr char kLog[] =
      "03/14/94 10:00  1:2/3 (\xC4\xE4 BBS) connected\r\n"
      "03/14/94 10:01  TX -S: 100b, 00:05, \0\xFF cps\r\n"
      "\xFF\xFE/14/94 10:01  TX -S: 5000b, 00:05\r\n"
      "03/14/94 10:02  \0\0\0-S: 999b, 00:09\r\n"
      "03/14/94 10:03  9:9/9\0 connected\r\n"
      "03/14/94 10:03  TX -S: 1b, 00:01\r\n";
  // The length is passed because the text holds NUL bytes: built from the pointer alone, the
  // string would end at the first of them, in the second line. The 1 taken off is the literal's
  // own terminator.
  Write("MQ.LOG", std::string(kLog, sizeof kLog - 1));
  const RunResult r = Lumatrak({"-R", "3/14/94", "3/14/94"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // 1099 is 100 + 999. The 5000b line has no readable month and must not count, while the NULs
  // before -S: must not hide the 999b.
  EXPECT_NE(r.out.find("1:2/3              1099b"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("9:9/9"), std::string::npos) << r.out;
}

TEST_F(HostileFilesTest, OneGigabyteLogWithoutLineEndKeepsMemoryFlat) {
  {
    const int fd = open(Path("MQ.LOG").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, off_t{1} << 30), 0);  // sparse: a gigabyte of NUL bytes, no disk
    close(fd);
  }
  const RunResult r = Lumatrak({});
  EXPECT_EQ(r.exit_code, 0) << r.err;
#if !defined(__SANITIZE_ADDRESS__)
  // The limit is 32 MB against a line of 1 GB, so a reader that gathers the whole line before
  // looking at it fails here. AddressSanitizer's own memory would distort the figure.
  EXPECT_LT(r.max_rss_kb, 32 * 1024);
#endif
}

// Only a log that does not exist is passed over: one that cannot be read
// would have its days rotated away unharvested.
TEST_F(HostileFilesTest, LogThatIsADirectoryStops) {
  ASSERT_EQ(mkdir(Path("MQ.LOG").c_str(), 0755), 0);
  const RunResult r = Lumatrak({});
  EXPECT_EQ(r.exit_code, EISDIR) << r.err;
  EXPECT_EQ(r.err, "lumatrak: cannot open MQ.LOG: Is a directory (error 21)\n");
  EXPECT_FALSE(Exists("LMTRK94.IDX"));
}

TEST_F(HostileFilesTest, ShortIndexStopsAndStaysAsItWas) {
  // The first run has no log and fails on reading the index; the second has days to store and must
  // refuse as well, without rewriting the index or starting a data file.
  Write("LMTRK94.IDX", std::string(100, '\x01'));
  const RunResult report = ReportMarch94();
  EXPECT_EQ(report.exit_code, 150);
  EXPECT_NE(report.err.find("LMTRK94.IDX"), std::string::npos) << report.err;
  EXPECT_EQ(report.out, "");
  Write("MQ.LOG", kDay);
  EXPECT_EQ(Lumatrak({}).exit_code, 150);
  EXPECT_EQ(Read("LMTRK94.IDX"), std::string(100, '\x01'));
  EXPECT_FALSE(Exists("LMTRK94.Dat"));
}

TEST_F(HostileFilesTest, LongIndexCountsOnlyItsFirst2976Bytes) {
  Write("MQ.LOG", kDay);
  const RunResult before = ReportMarch94();
  ASSERT_EQ(before.exit_code, 0) << before.err;
  // The days of the log are already stored by now, so the second harvest adds nothing and any
  // change in the report would come from the extra bytes.
  Write("LMTRK94.IDX", Read("LMTRK94.IDX") + std::string(500, '\x7F'));
  const RunResult after = ReportMarch94();
  EXPECT_EQ(after.exit_code, 0) << after.err;
  EXPECT_EQ(after.out, before.out);
}

TEST_F(HostileFilesTest, DayDataCutShortStops) {
  Write("MQ.LOG", kDay);
  ASSERT_EQ(Lumatrak({}).exit_code, 0);
  const std::string data = Read("LMTRK94.Dat");
  // Records take 27 bytes, so the three of this log make 81. Cutting 10 leaves two whole records
  // and 17 bytes of the third, the one 3/15 points at.
  Write("LMTRK94.Dat", data.substr(0, data.size() - 10));
  const RunResult r = ReportMarch94();
  EXPECT_EQ(r.exit_code, 151);
  EXPECT_NE(r.err.find("LMTRK94.Dat"), std::string::npos) << r.err;  // the file as it is named
}

TEST_F(HostileFilesTest, EntryPastTheEndOfTheDataStops) {
  // The entry claims records 1 to 1000 where the data file holds two. The data file's name is in
  // capitals here, unlike the LMTRK94.Dat a harvest writes, and the message must repeat it as
  // found.
  Write("LMTRK94.IDX", IndexWith(3, 14, 1, 1000));
  Write("LMTRK94.DAT", std::string(2 * 27, '\x01'));
  const RunResult r = ReportMarch94();
  EXPECT_EQ(r.exit_code, 151);
  EXPECT_NE(r.err.find("LMTRK94.DAT"), std::string::npos) << r.err;
  // A negative first record stops with a number of its own, not with the 151 of data that ends too
  // early.
  Write("LMTRK94.IDX", IndexWith(3, 14, -3, 1));
  EXPECT_EQ(ReportMarch94().exit_code, 152);
}

TEST_F(HostileFilesTest, EntryWithFirstAfterLastAddsNothing) {
  Write("MQ.LOG", kDay);
  ASSERT_EQ(Lumatrak({}).exit_code, 0);
  std::string index = Read("LMTRK94.IDX");
  const std::string reversed = IndexWith(3, 14, 3, 1);
  const size_t at = ((3 - 1) * 31 + (14 - 1)) * 8;
  // Just the 8 bytes of 3/14 are replaced, so the entry of 3/15 stays as harvested.
  index.replace(at, 8, reversed.substr(at, 8));
  Write("LMTRK94.IDX", index);
  const RunResult r = ReportMarch94();
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // With 3/14 intact the count would be 2. The log is still there and is harvested again by this
  // run, yet 3/14 must not come back.
  EXPECT_NE(r.out.find("Systems Contacted - 1"), std::string::npos) << r.out;  // 3/15 only
}

TEST_F(HostileFilesTest, ReadOnlyDirectory) {
  Write("MQ.LOG", "03/01/94 10:00  1:1/1 connected\r\n03/01/94 10:00  TX -S: 1b, 00:01\r\n");
  ASSERT_EQ(Lumatrak({}).exit_code, 0);  // a stored day to report on
  Write("MQ.LOG", kDay);
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
    chmod(entry.path().c_str(), 0644);
  }
  // Without write permission on the directory no file can be created, renamed or deleted in it,
  // whatever the modes of the files themselves.
  ASSERT_EQ(chmod(dir_.path().c_str(), 0555), 0);
  RunOptions options;
  options.as_nobody = true;  // root would write anyway
  const RunResult harvest = Lumatrak({}, options);
  EXPECT_EQ(harvest.exit_code, EACCES) << harvest.err;
  EXPECT_NE(harvest.err.find("LMTRK"), std::string::npos) << harvest.err;  // the lock file first
  ExpectStoreWhole(dir_.path());
  // The report only reads: a read-only store still reports.
  const RunResult report = Lumatrak({"-LNONE.LOG", "-FNONE", "-R", "3/1/94", "3/1/94"}, options);
  EXPECT_EQ(report.exit_code, 0) << report.err;
  EXPECT_NE(report.out.find("1:1/1"), std::string::npos) << report.out;
  // A user other than root could not delete the directory's files without this.
  chmod(dir_.path().c_str(), 0755);
}

TEST_F(HostileFilesTest, FullDiskStopsAndARerunWithSpaceCompletes) {
  // The log and the reference store live outside the small disk, so that the store alone fills it.
  TempDir logs;
  const std::string log = logs / "mail.log";
  WriteWholeFile(log, GenerateLog({.seed = 3}, 2u << 20));
  TempDir clean;
  const RunResult reference = HarvestAndReportAll(clean, log);
  ASSERT_EQ(reference.exit_code, 0);

  const std::string disk = dir_ / "disk";
  ASSERT_EQ(mkdir(disk.c_str(), 0755), 0);
  if (mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=48k") != 0) {
    GTEST_SKIP() << "cannot mount a small tmpfs here; the fault-injection test covers ENOSPC";
  }
  // A destructor unmounts even when a failed ASSERT leaves the test early, and it runs before the
  // fixture's directory goes. MNT_DETACH lets the unmount succeed while something still holds the
  // mount.
  struct Unmount {
    std::string path;
    ~Unmount() { umount2(path.c_str(), MNT_DETACH); }
  } unmount{disk};
  // This takes over the clock setting alone; the directory is replaced on the next line.
  RunOptions options = OptionsIn(clean);
  options.directory = disk;
  const RunResult full = RunBinary(LUMATRAK_BINARY, HarvestArgs(log), options);
  EXPECT_EQ(full.exit_code, ENOSPC) << full.err;
  EXPECT_NE(full.err.find("LMTRK9"), std::string::npos) << full.err;
  ExpectStoreWhole(disk);

  // A remount changes the size and keeps the files, so the rerun starts from what the full disk
  // left behind.
  ASSERT_EQ(mount("tmpfs", disk.c_str(), "tmpfs", MS_REMOUNT, "size=64m"), 0);
  std::vector<std::string> args = HarvestArgs(log);
  args.push_back("-R");
  args.insert(args.end(), kWholeRange.begin(), kWholeRange.end());
  const RunResult rerun = RunBinary(LUMATRAK_BINARY, args, options);
  EXPECT_EQ(rerun.exit_code, 0) << rerun.err;
  EXPECT_EQ(rerun.out, reference.out);
}

TEST_F(HostileFilesTest, HugeConfigurationAndListFiles) {
  std::string config =
      "% many settings\r\nMQ.LOG\r\nNONE\r\nNONE\r\nNO\r\nNO\r\nIGNORE.LST\r\n"
      "ONLY.LST\r\nFREQ.LST\r\n";
  for (int i = 0; i < 100000; ++i) config += "extra value line " + std::to_string(i) + "\r\n";
  Write("Lumatrak.CFG", config);
  // Each list drops a system that the other lets by, by an entry that lies
  // deep in the file, past the 32767th line, and is not its last.
  std::string only;
  std::string ignore;
  // In ONLY.LST, 1:234/56 comes at i = 65301 and 2:502/123 at i = 65638. In IGNORE.LST, 2:502/123
  // comes at i = 65033, and zone 1 is absent. So 2:502/123 is in both lists and must be dropped,
  // 4:4/4 is in neither and falls to the exclusive list, and 1:234/56 remains.
  for (int i = 0; i < 100000; ++i) {
    only += i < 65536 ? "1:" + std::to_string(65535 - i) + "/56\r\n"
                      : "2:" + std::to_string(i - 65536 + 400) + "/123\r\n";
    ignore += i < 65536 ? "2:" + std::to_string(65535 - i) + "/123 \r\n"
                        : "3:" + std::to_string(i - 65536) + "/1\r\n";
  }
  Write("ONLY.LST", only);
  Write("IGNORE.LST", ignore);
  Write("MQ.LOG", std::string(kDay) + "03/15/94 10:01  4:4/4 connected\r\n");
  const RunResult r = Lumatrak({"-R", "3/1/94", "3/31/94"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("1:234/56 "), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("2:502/123"), std::string::npos) << r.out;  // ignored
  EXPECT_EQ(r.out.find("4:4/4"), std::string::npos) << r.out;      // not in the exclusive list
  EXPECT_NE(r.out.find("Systems Contacted - 1\r\n"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace lumatrak::testing
