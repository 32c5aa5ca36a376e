// The day scan's bookkeeping over time and beside other harvests: the clock
// read at every new day, the lock taken only before the first write (with
// the index read again under it), checkpoints, and a run with nothing new
// that writes nothing.
#include "harvest/day_scan.h"

#include <algorithm>
#include <functional>

#include "harvest/harvest_fixture.h"

namespace lumatrak::testing {
namespace {

using Strings = std::vector<std::string>;

// Gives one date up to a number of readings, another after them.
class MidnightClock : public Clock {
 public:
  MidnightClock(CalendarDate before, CalendarDate after, int readingsBefore)
      : before_(before), after_(after), readingsBefore_(readingsBefore) {}
  CalendarDate Today() override { return ++readings_ <= readingsBefore_ ? before_ : after_; }
  std::chrono::milliseconds Monotonic() override { return std::chrono::milliseconds(0); }

 private:
  CalendarDate before_;
  CalendarDate after_;
  int readingsBefore_;
  int readings_ = 0;
};

// Runs `onLock` the first time the store is locked: another harvest that
// got there first.
class RacingFileSystem : public FileSystem {
 public:
  RacingFileSystem(FileSystem& base, std::function<void()> onLock)
      : base_(base), onLock_(std::move(onLock)) {}
  using FileSystem::Open;
  std::unique_ptr<File> Open(const std::string& name, OpenMode mode,
                             OpenOutcome* outcome) override {
    return base_.Open(name, mode, outcome);
  }
  void Rename(const std::string& from, const std::string& to) override { base_.Rename(from, to); }
  void Remove(const std::string& name) override { base_.Remove(name); }
  void SyncDirectoryOf(const std::string& name) override { base_.SyncDirectoryOf(name); }
  bool ListFiles(const std::string& dir, std::vector<std::string>* names, int* error) override {
    return base_.ListFiles(dir, names, error);
  }
  std::unique_ptr<FileLock> LockFile(const std::string& name) override {
    if (onLock_) std::exchange(onLock_, nullptr)();
    return base_.LockFile(name);
  }

 private:
  FileSystem& base_;
  std::function<void()> onLock_;
};

class DayScanTest : public HarvestTest {
 protected:
  void HarvestWith(FileSystem& fs, Clock& clock) {
    Platform platform{fs, console_, clock};
    HarvestLog(platform, settings_);
  }
  // The journal entries that change the store or take its lock.
  std::vector<std::string> Writes() const {
    std::vector<std::string> writes;
    for (const std::string& entry : fs_.journal()) {
      if (entry.rfind("sync", 0) != 0) writes.push_back(entry);
    }
    return writes;
  }
  long Count(const std::string& entry) const {
    return std::count(fs_.journal().begin(), fs_.journal().end(), entry);
  }
};

// The harvest starts at 23:59 on 3/14 and reads on while the mailer writes
// the first lines of 3/15 after midnight: neither day is stored, and 3/14
// stays skipped when its lines come again after those of 3/15.
TEST_F(DayScanTest, ADateTodayAtAnyReadingOfTheClockIsSkipped) {
  WriteLog({L("03/13/94", "1:1/1 connected"), L("03/14/94", "1:1/2 connected"),
            L("03/15/94", "1:1/3 connected"), L("03/14/94", "1:1/4 connected"),
            L("03/16/94", "1:1/5 connected"), L("03/17/94", "x")});
  // Read at the start and at 3/13; after midnight from the line of 3/15 on.
  MidnightClock clock({1994, 3, 14}, {1994, 3, 15}, 2);
  HarvestWith(fs_, clock);
  EXPECT_EQ(StoredEntry(94, 3, 13), (IndexEntry{1, 1}));
  EXPECT_EQ(StoredEntry(94, 3, 14), (IndexEntry{0, 0}));
  EXPECT_EQ(StoredEntry(94, 3, 15), (IndexEntry{0, 0}));
  EXPECT_EQ(StoredEntry(94, 3, 16), (IndexEntry{2, 2}));
  EXPECT_EQ(Records(94), (Strings{"1:1/1.0 S 0b 0s R 0b 0s", "1:1/5.0 S 0b 0s R 0b 0s"}));
}

TEST_F(DayScanTest, NothingNewWritesNothingAndTakesNoLock) {
  WriteLog({L("03/14/94", "1:1/1 connected"), L("03/14/94", "File(s) requested: A"),
            L("03/14/94", "A (1b)"), L("12/31/95", "1:1/2 connected"),
            L("03/15/94", "x"),  // a day with no system: nothing to store
            L("01/01/96", "y")});
  Harvest();
  const size_t before = fs_.journal().size();
  Harvest();
  EXPECT_EQ(std::vector<std::string>(fs_.journal().begin() + before, fs_.journal().end()),
            std::vector<std::string>{});
  // A log with no day worth storing never locks or creates anything.
  MemoryFileSystem empty;
  empty.WriteFile("MQ.LOG", L("03/15/94", "x") + "\r\n" + L("06/01/24", "1:1/1 connected"));
  Platform platform{empty, console_, clock_};
  HarvestLog(platform, settings_);
  EXPECT_EQ(empty.journal(), std::vector<std::string>{});
}

// Another harvest stores 3/14 between this one's first line of 3/14 and
// the end of that day: under the lock the index is read again, and 3/14,
// with its request, is left to the other run.
TEST_F(DayScanTest, ADayStoredMeanwhileByAnotherHarvestIsDropped) {
  WriteLog({L("03/14/94", "1:1/1 connected"), L("03/14/94", "File(s) requested: A"),
            L("03/14/94", "A (1b)"), L("03/15/94", "1:1/2 connected")});
  RacingFileSystem racing(fs_, [&] {
    MemoryFileSystem& fs = fs_;
    const std::string mine = fs.Read("MQ.LOG");
    fs.WriteFile("MQ.LOG", L("03/14/94", "9:9/9 connected") + "\r\n" +
                               L("03/14/94", "File(s) requested: B") + "\r\n" +
                               L("03/14/94", "B (2b)") + "\r\n");
    Harvest();
    fs.WriteFile("MQ.LOG", mine);
  });
  HarvestWith(racing, clock_);
  EXPECT_EQ(DayRecords(94, 3, 14), (Strings{"9:9/9.0 S 0b 0s R 0b 0s"}));
  EXPECT_EQ(DayRecords(94, 3, 15), (Strings{"1:1/2.0 S 0b 0s R 0b 0s"}));
  EXPECT_EQ(Requests(), "9:9/9.0 requested B(2b) on 3/14/94\r\n");
}

TEST_F(DayScanTest, CheckpointSavesTheIndexAtTheEndOfADayWhenTheIntervalHasPassed) {
  WriteLog({L("03/14/94", "1:1/1 connected"), L("03/15/94", "1:1/2 connected"),
            L("03/16/94", "1:1/3 connected"), L("03/17/94", "x")});
  Harvest();  // the clock does not move: one save, at the end
  EXPECT_EQ(Count("rename LMTRK94.IDX.TMP LMTRK94.IDX"), 1);

  MemoryFileSystem fs;
  fs.WriteFile("MQ.LOG", fs_.Read("MQ.LOG"));
  FixedClock clock{{2024, 6, 1}};
  clock.SetMonotonicStep(DayScan::kCheckpoint);  // every day ends an interval
  Platform platform{fs, console_, clock};
  HarvestLog(platform, settings_);
  const std::vector<std::string>& journal = fs.journal();
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "rename LMTRK94.IDX.TMP LMTRK94.IDX"), 3);
  EXPECT_EQ(fs.Read("LMTRK94.IDX"), fs_.Read("LMTRK94.IDX"));
  EXPECT_EQ(fs.Read("LMTRK94.Dat"), fs_.Read("LMTRK94.Dat"));
}

// A new data file or request log is named by the index about to be saved:
// its directory entry reaches the disk first.
TEST_F(DayScanTest, NewFilesDirectoryEntriesAreSyncedBeforeTheIndexNamesThem) {
  settings_.fileRequestLog = "REQ/FREQ.LST";
  WriteLog({L("03/14/94", "1:1/1 connected"), L("03/14/94", "File(s) requested: A"),
            L("03/14/94", "A (1b)")});
  Harvest();
  const std::vector<std::string>& journal = fs_.journal();
  const auto at = [&](const std::string& entry) {
    const auto it = std::find(journal.begin(), journal.end(), entry);
    EXPECT_NE(it, journal.end()) << entry;
    return it - journal.begin();
  };
  EXPECT_LT(at("create LMTRK94.Dat"), at("sync directory of LMTRK94.Dat"));
  EXPECT_LT(at("create REQ/FREQ.LST"), at("sync directory of REQ/FREQ.LST"));
  const auto rename = at("rename LMTRK94.IDX.TMP LMTRK94.IDX");
  EXPECT_LT(at("sync directory of LMTRK94.Dat"), rename);
  EXPECT_LT(at("sync directory of REQ/FREQ.LST"), rename);
  EXPECT_EQ(Writes().front(), "create LMTRK.LCK");  // the lock comes before any write
}

}  // namespace
}  // namespace lumatrak::testing
