/*
 * Runs whole harvests over an in-memory directory and checks the files they leave. A stored day is
 * a run of records in its year's data file, and its index entry holds the first and last record
 * number, counted from 1: (2, 2) is a day with one system, (0, 0) a day with nothing stored. Many
 * tests harvest twice, since the index saved by one run decides which days the next one skips. The
 * last tests wrap the file system to note the order of its operations or to make one of them fail.
 */
#include "harvest/harvest_log.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <set>

#include "harvest/harvest_fixture.h"
#include "platform/fatal_io_error.h"
#include "platform/fault_injection.h"

namespace lumatrak::testing {
namespace {

using Strings = std::vector<std::string>;

TEST_F(HarvestTest, StoresADayOfTrafficWhenTheNextDayBegins) {
  WriteLog({"Mailer log opened", L("03/14/94", "Calling 1:234/56 (The Example BBS)"),
            L("03/14/94", "1:234/56 connected at 28800 baud"),
            L("03/14/94", "File(s) requested: FILES"),
            L("03/14/94", "Sending FILES (2345b) as requested"),
            L("03/14/94", "TX -S: 12345b, 00:08, 1650 cps"),
            L("03/14/94", "RX -R: 5000b, 00:04, 1200 cps"), "  -- operator note --",
            L("03/14/94", "2:502/123 connected"), L("03/14/94", "TX -S: 1572864b, 01:15, 1650 cps"),
            L("03/14/94", "RX -R: 2097152b, 1:02:05, 1200 cps"),
            L("03/14/94", "1:234/56.7 connected"), L("03/14/94", "1:234/56 connected"),
            L("03/14/94", "TX -S: 5b, 00:01, 5 cps"), L("03/15/94", "Mailer started")});
  // 1:234/56 is selected twice and its traffic adds up: 12345 + 5 = 12350 bytes in 8 + 1 = 9
  // seconds. Times read as minutes and seconds or with hours in front: 01:15 is 75 seconds,
  // 1:02:05 is 3600 + 120 + 5 = 3725. 1:234/56.7 only connects and still gets a record, with
  // zeros.
  Harvest();
  // In address order, each system once, the selected one receiving the traffic.
  EXPECT_EQ(Records(94), (Strings{"1:234/56.0 S 12350b 9s R 5000b 4s", "1:234/56.7 S 0b 0s R 0b 0s",
                                  "2:502/123.0 S 1572864b 75s R 2097152b 3725s"}));
  EXPECT_EQ(StoredEntry(94, 3, 14), (IndexEntry{1, 3}));
  EXPECT_EQ(StoredEntry(94, 3, 15), (IndexEntry{0, 0}));  // a day without systems
  EXPECT_EQ(Requests(), "1:234/56.0 requested FILES(2345b) on 3/14/94\r\n");
  EXPECT_TRUE(console_.lines.empty());
}

TEST_F(HarvestTest, SecondRunStoresNothingTwice) {
  WriteLog({L("03/14/94", "1:234/56 connected"), L("03/14/94", "File(s) requested: A"),
            L("03/14/94", "A (1b)"), L("03/14/94", "TX -S: 5b, 00:01,"),
            L("03/15/94", "2:5/6 connected")});
  Harvest();
  const std::string data = fs_.Read("LMTRK94.Dat");
  const std::string index = fs_.Read("LMTRK94.IDX");
  const std::string requests = Requests();
  Harvest();
  EXPECT_EQ(fs_.Read("LMTRK94.Dat"), data);
  EXPECT_EQ(fs_.Read("LMTRK94.IDX"), index);
  EXPECT_EQ(Requests(), requests);
  // One record for each day: 3/15 was stored at the end of the first log although no later day
  // followed it, so the second run skips both.
  EXPECT_EQ(Records(94).size(), 2u);
}

// Record numbers run on from the earlier run: the two old days keep 1 and 2, and the new days are
// appended as 3 and 4.
TEST_F(HarvestTest, ExtendedLogStoresOnlyTheNewDays) {
  WriteLog({L("03/14/94", "1:1/1 connected"), L("03/15/94", "1:1/2 connected")});
  Harvest();
  AppendLog({L("03/16/94", "1:1/3 connected"), L("03/16/94", "File(s) requested: B"),
             L("03/16/94", "B (2b)"), L("03/17/94", "1:1/4 connected")});
  Harvest();
  EXPECT_EQ(StoredEntry(94, 3, 14), (IndexEntry{1, 1}));
  EXPECT_EQ(StoredEntry(94, 3, 15), (IndexEntry{2, 2}));
  EXPECT_EQ(StoredEntry(94, 3, 16), (IndexEntry{3, 3}));
  EXPECT_EQ(StoredEntry(94, 3, 17), (IndexEntry{4, 4}));
  EXPECT_EQ(Records(94).size(), 4u);
  EXPECT_EQ(Requests(), "1:1/3.0 requested B(2b) on 3/16/94\r\n");
}

TEST_F(HarvestTest, StoredDayIsSkippedWhole) {
  WriteLog({L("03/14/94", "1:1/1 connected"), L("03/15/94", "x")});
  Harvest();
  // The log now holds more of 3/14 than was stored: traffic, a new system, a request.
  WriteLog({L("03/14/94", "1:1/1 connected"), L("03/14/94", "TX -S: 5b, 00:01,"),
            L("03/14/94", "2:2/2 connected"), L("03/14/94", "File(s) requested: A"),
            L("03/14/94", "A (1b)"), L("03/16/94", "x")});
  // The test is made by day and not by line: 3/14 has the entry (1, 1), so everything the log has
  // added to it is passed over.
  Harvest();
  EXPECT_EQ(Records(94), (Strings{"1:1/1.0 S 0b 0s R 0b 0s"}));
  EXPECT_FALSE(fs_.Exists("FREQ.LST"));
}

TEST_F(HarvestTest, ADateThatComesBackIsJudgedAgain) {
  WriteLog({L("03/14/94", "1:1/1 connected"), L("03/15/94", "1:1/2 connected"),
            L("03/14/94", "1:1/3 connected"),  // 3/14 is stored by now: skipped
            L("03/16/94", "x"),                // stored without systems: entry (0, 0)
            L("03/15/94", "1:1/4 connected"),  // skipped
            L("03/16/94", "1:1/5 connected"),  // collected again
            L("04/16/94", "1:1/6 connected"),  // the same day of the next month
            L("03/17/94", "x")});
  Harvest();
  EXPECT_EQ(Records(94), (Strings{"1:1/1.0 S 0b 0s R 0b 0s", "1:1/2.0 S 0b 0s R 0b 0s",
                                  "1:1/5.0 S 0b 0s R 0b 0s", "1:1/6.0 S 0b 0s R 0b 0s"}));
  // An entry of (0, 0) does not count as stored, so 3/16 could be collected when it came back. It
  // takes record 3, after those of 3/14 and 3/15; the skipped lines used up no number.
  EXPECT_EQ(StoredEntry(94, 3, 16), (IndexEntry{3, 3}));
  EXPECT_EQ(StoredEntry(94, 4, 16), (IndexEntry{4, 4}));
}

// Today may still gain lines. Storing it now would make the next run skip the rest, since a stored
// day is skipped whole. Its lines do not change the selected system either: the 7 bytes after them
// go to 1:1/1 and not to 2:2/2.
TEST_F(HarvestTest, TodaysLinesNeitherCountNorEndTheDay) {
  WriteLog({L("05/31/24", "1:1/1 connected"), L("06/01/24", "2:2/2 connected"),
            L("06/01/24", "TX -S: 5b, 00:01,"),
            L("05/31/24", "TX -S: 7b, 00:02,"),  // still the same stretch of 5/31
            L("06/01/24", "File(s) requested: A")});
  Harvest();
  // 5/31 is followed only by today's lines and is stored at the end of the log.
  EXPECT_EQ(Records(24), (Strings{"1:1/1.0 S 7b 2s R 0b 0s"}));
  EXPECT_EQ(StoredEntry(24, 5, 31), (IndexEntry{1, 1}));
  EXPECT_EQ(StoredEntry(24, 6, 1), (IndexEntry{0, 0}));
  EXPECT_FALSE(fs_.Exists("FREQ.LST"));
}

TEST_F(HarvestTest, DaysAfterTodayAreHarvested) {
  WriteLog({L("06/02/24", "1:1/1 connected"), L("01/01/25", "1:1/2 connected"),
            L("06/01/25", "1:1/3 connected")});  // today's month and day, a year on
  Harvest();
  EXPECT_EQ(StoredEntry(24, 6, 2), (IndexEntry{1, 1}));
  EXPECT_EQ(StoredEntry(25, 1, 1), (IndexEntry{1, 1}));
  // Only the full date makes a line today's, so 6/1/25 is harvested. It is record 2 because 1/1/25
  // is in the same year's file, while 6/2/24 is record 1 of another.
  EXPECT_EQ(StoredEntry(25, 6, 1), (IndexEntry{2, 2}));
}

TEST_F(HarvestTest, NoFileIsWrittenWithoutADatedLineOtherThanToday) {
  const struct {
    const char* name;
    std::string log;
  } cases[] = {
      {"empty log", ""},
      {"undated lines only", "Mailer log opened\r\n1:1/1 connected\r\n\r\n"},
      {"today only", L("06/01/24", "1:1/1 connected") + "\r\n" + L("6/1/24", "TX -S: 1b, 00:01,")},
  };
  // Each case has a file system of its own, so a file written by one cannot show up in the next.
  // The last log also spells today as 6/1/24 without zeros, which has to be recognised as the same
  // day.
  for (const auto& c : cases) {
    MemoryFileSystem fs;
    fs.WriteFile("MQ.LOG", c.log);
    Platform platform{fs, console_, clock_};
    HarvestLog(platform, settings_);
    EXPECT_EQ(fs.Names(), std::set<std::string>{"MQ.LOG"}) << c.name;
  }
}

// A log that is not there is no error and gives no message, unlike a log that fails while being
// read, which throws.
TEST_F(HarvestTest, MissingLogIsSkippedSilently) {
  settings_.logFile = "NOWHERE.LOG";
  Harvest();
  EXPECT_TRUE(fs_.Names().empty());
  EXPECT_TRUE(console_.lines.empty());
}

TEST_F(HarvestTest, LogNameComesFromTheSettings) {
  settings_.logFile = "D:\\MAIL\\MQ.LOG";
  // Written in lower case while the setting is in upper case: the names match regardless of case.
  fs_.WriteFile("d:\\mail\\mq.log", L("03/14/94", "1:1/1 connected") + "\r\n");
  Harvest();
  EXPECT_EQ(StoredEntry(94, 3, 14), (IndexEntry{1, 1}));
  settings_.logFile = "";  // -L alone: the standard input
  fs_.standard_input() = L("03/15/94", "1:1/2 connected") + "\r\n";
  Harvest();
  // Both logs feed the same year files, so the day from the standard input becomes record 2.
  EXPECT_EQ(StoredEntry(94, 3, 15), (IndexEntry{2, 2}));
}

TEST_F(HarvestTest, UndatedLinesTakeNoPart) {
  WriteLog({"1:9/9 connected", L("03/14/94", "1:1/1 connected"), "2:2/2 connected",
            "TX -S: 99b, 00:09,", "   -S: 99b, 00:09,", L("03/14/94", "TX -S: 5b, 00:01,")});
  Harvest();
  // The undated 2:2/2 does not become the selected system, so the 5 bytes still go to 1:1/1, and
  // the undated transfers of 99 bytes are counted nowhere.
  EXPECT_EQ(Records(94), (Strings{"1:1/1.0 S 5b 1s R 0b 0s"}));
}

// Before the log's first address line no system is selected; a new day
// goes on with the system selected last (a session across midnight).
TEST_F(HarvestTest, TransferBeforeTheLogsFirstAddressBooksNothing) {
  WriteLog({L("03/14/94", "TX -S: 1b, 00:01,"),  // no system yet in the scan
            L("03/14/94", "1:1/1 connected"), L("03/14/94", "TX -S: 5b, 00:01,"),
            L("03/15/94", "RX -R: 7b, 00:07,"),  // 1:1/1's session goes on
            L("03/15/94", "2:2/2 connected"), L("03/15/94", "RX -R: 8b, 00:08,")});
  Harvest();
  EXPECT_EQ(DayRecords(94, 3, 14), (Strings{"1:1/1.0 S 5b 1s R 0b 0s"}));
  // 1:1/1 has no address line on 3/15; its transfer alone brings it into that day's records. The
  // selection outlives the change of day, but the totals start again from zero.
  EXPECT_EQ(DayRecords(94, 3, 15), (Strings{"1:1/1.0 S 0b 0s R 7b 7s", "2:2/2.0 S 0b 0s R 8b 8s"}));
}

TEST_F(HarvestTest, AnAddressThatDoesNotReadKeepsTheCurrentSystem) {
  // Three texts that start like an address and are none: a number without a colon, a point without
  // digits, and a zone of 256. Had one of them cleared or changed the selection, the 5 bytes would
  // be missing from 1:1/1.
  WriteLog({L("03/14/94", "1:1/1 connected"), L("03/14/94", "14400 baud carrier"),
            L("03/14/94", "1:2/3. (a bad point)"), L("03/14/94", "256:1/1 connected"),
            L("03/14/94", "TX -S: 5b, 00:01,")});
  Harvest();
  EXPECT_EQ(Records(94), (Strings{"1:1/1.0 S 5b 1s R 0b 0s"}));
}

// The index has entries for months 1-12 and days 1-31 only: a date outside
// them is read as no date at all.
TEST_F(HarvestTest, DateWithoutAnIndexEntryIsNoDate) {
  // The badly dated lines stand between two lines of 3/14. They must not select 2:2/2, book their
  // 9 bytes or end the day, so one record with the 5 bytes of the last line remains.
  for (const char* date : {"13/14/94", "3/0/94", "3/32/94", "65535/1/94"}) {
    MemoryFileSystem fs;
    fs.WriteFile("MQ.LOG", L("03/14/94", "1:1/1 connected") + "\r\n" + L(date, "2:2/2 connected") +
                               "\r\n" + L(date, "TX -S: 9b, 00:09,") + "\r\n" +
                               L("03/14/94", "TX -S: 5b, 00:01,") + "\r\n");
    Platform platform{fs, console_, clock_};
    HarvestLog(platform, settings_);
    const std::string data = fs.Read("LMTRK94.Dat");
    // Decoding reads a whole record from the buffer, so the test stops here when the size is
    // wrong.
    ASSERT_EQ(data.size(), kDayRecordSize) << date;
    EXPECT_EQ(Describe(DayRecord::Decode(reinterpret_cast<const uint8_t*>(data.data()))),
              "1:1/1.0 S 5b 1s R 0b 0s")
        << date;
  }
}

// Lines are dated one by one, also where one date's text begins another's.
TEST_F(HarvestTest, EachLineIsDatedByItsOwnText) {
  WriteLog({"03/14/94 10:00  1:1/1 connected",
            "03/14/95 10:00  1:1/2 connected",  // only the last digit differs
            "3/14/9",                           // year 9, read from one character
            "3/14/96 10:00   1:1/3 connected",  // begins with the line before
            " 3/15/96 10:00  1:1/4 connected",  // a blank before the month
            "03/15/9"});
  Harvest();
  // Numbering starts at 1 in each year's data file, so 3/14 is record 1 in 94, 95 and 96 alike;
  // 3/15/96 follows as record 2 of its year.
  EXPECT_EQ(StoredEntry(94, 3, 14), (IndexEntry{1, 1}));
  EXPECT_EQ(StoredEntry(95, 3, 14), (IndexEntry{1, 1}));
  EXPECT_EQ(StoredEntry(96, 3, 14), (IndexEntry{1, 1}));
  EXPECT_EQ(StoredEntry(96, 3, 15), (IndexEntry{2, 2}));
  // Year 9 stored nothing, so its index did not change and is not written.
  EXPECT_FALSE(fs_.Exists("LMTRK9.IDX"));
  EXPECT_FALSE(fs_.Exists("LMTRK9.Dat"));
}

TEST_F(HarvestTest, DayThatNoCalendarHasIsADayOfItsOwn) {
  WriteLog({L("02/28/93", "1:1/1 connected"), L("02/30/93", "1:1/2 connected"),
            L("03/01/93", "1:1/3 connected")});
  Harvest();
  // Days are checked against 1 to 31 whatever the month, so 2/30 has a place in the index and is
  // merged with neither neighbour.
  EXPECT_EQ(StoredEntry(93, 2, 30), (IndexEntry{2, 2}));
}

// Both short lines carry a date and so count as lines of 3/14, the second being just the prefix
// with nothing behind it.
TEST_F(HarvestTest, ShortLinesGiveAnEmptyLineText) {
  WriteLog({L("03/14/94", "1:1/1 connected"), L("03/14/94", "File(s) requested: A"),
            "03/14/94 10:00", "03/14/94 10:00  ",  // 14 and 16 characters
            L("03/14/94", "A (1b)")});
  Harvest();
  EXPECT_EQ(Records(94), (Strings{"1:1/1.0 S 0b 0s R 0b 0s"}));
  EXPECT_FALSE(fs_.Exists("FREQ.LST"));  // the short line ended the request
}

// The old year's last day and index reach the disk before the new year's
// index is read.
class RecordingFileSystem : public FileSystem {
 public:
  explicit RecordingFileSystem(FileSystem& base) : base_(base) {}
  using FileSystem::Open;
  // Notes the operation before passing it on, so an attempt to open a file that does not exist is
  // listed too. The order test needs this, as neither year has an index at first. Any mode other
  // than kRead is listed as a write.
  std::unique_ptr<File> Open(const std::string& name, OpenMode mode,
                             OpenOutcome* outcome) override {
    ops.push_back((mode == OpenMode::kRead ? "read " : "write ") + name);
    return base_.Open(name, mode, outcome);
  }
  void Rename(const std::string& from, const std::string& to) override {
    // Only the target is noted: the index gets its final name by a rename, and that is the moment
    // at which the new one is in place.
    ops.push_back("rename to " + to);
    base_.Rename(from, to);
  }
  void Remove(const std::string& name) override { base_.Remove(name); }
  void SyncDirectoryOf(const std::string& name) override { base_.SyncDirectoryOf(name); }
  bool ListFiles(const std::string& dir, std::vector<std::string>* names, int* error) override {
    return base_.ListFiles(dir, names, error);
  }
  std::unique_ptr<FileLock> LockFile(const std::string& name) override {
    return base_.LockFile(name);
  }

  std::vector<std::string> ops;

 private:
  FileSystem& base_;
};

TEST_F(HarvestTest, YearEndSavesTheOldYearBeforeLoadingTheNew) {
  WriteLog({L("12/31/93", "1:1/1 connected"), L("01/01/94", "1:1/2 connected")});
  RecordingFileSystem fs(fs_);
  Platform platform{fs, console_, clock_};
  HarvestLog(platform, settings_);
  // Gives the place of the first such operation, or the size of the list if there is none. Each
  // operation on the right of a comparison stands on the left of the next, where a missing one
  // fails, as nothing is greater than the size. The last comparison does the same for the final
  // rename.
  const auto at = [&](const std::string& op) {
    return std::find(fs.ops.begin(), fs.ops.end(), op) - fs.ops.begin();
  };
  EXPECT_LT(at("read LMTRK93.IDX"), at("write LMTRK93.Dat"));
  EXPECT_LT(at("write LMTRK93.Dat"), at("rename to LMTRK93.IDX"));
  EXPECT_LT(at("rename to LMTRK93.IDX"), at("read LMTRK94.IDX"));
  EXPECT_LT(at("read LMTRK94.IDX"), at("write LMTRK94.Dat"));
  EXPECT_LT(at("write LMTRK94.Dat"), at("rename to LMTRK94.IDX"));
  EXPECT_LT(at("rename to LMTRK94.IDX"), static_cast<long>(fs.ops.size()));
  EXPECT_EQ(StoredEntry(93, 12, 31), (IndexEntry{1, 1}));
  EXPECT_EQ(StoredEntry(94, 1, 1), (IndexEntry{1, 1}));
}

TEST_F(HarvestTest, NewYearIsTestedAgainstItsOwnIndex) {
  WriteLog({L("01/01/94", "1:1/1 connected"), L("01/02/94", "x")});
  Harvest();  // 1/1/94 is now stored in the index of 94
  WriteLog({L("01/01/93", "1:1/9 connected"), L("01/01/94", "1:1/8 connected")});
  // Month and day are the same in both years, but only 94 has 1/1 stored. 1/1/93 must be collected
  // and 1/1/94 skipped, which works only if the index changes along with the year.
  Harvest();
  EXPECT_EQ(StoredEntry(93, 1, 1), (IndexEntry{1, 1}));
  EXPECT_EQ(Records(94), (Strings{"1:1/1.0 S 0b 0s R 0b 0s"}));
}

// The years go 0, 99 and back to 0, so the index of year 0 must be saved and then loaded again for
// 1/7 to follow as record 3. A year of 0 must not pass for having no year at all, and its files
// are named with a single 0.
TEST_F(HarvestTest, YearZeroIsAYearLikeAnyOther) {
  WriteLog({L("01/05/00", "1:1/1 connected"), L("01/06/00", "1:1/2 connected"),
            L("12/31/99", "1:1/3 connected"), L("01/07/00", "1:1/4 connected")});
  Harvest();
  EXPECT_EQ(StoredEntry(0, 1, 5), (IndexEntry{1, 1}));
  EXPECT_EQ(StoredEntry(0, 1, 6), (IndexEntry{2, 2}));
  EXPECT_EQ(StoredEntry(0, 1, 7), (IndexEntry{3, 3}));
  EXPECT_EQ(StoredEntry(99, 12, 31), (IndexEntry{1, 1}));
  EXPECT_TRUE(fs_.Exists("LMTRK0.IDX"));
  EXPECT_TRUE(fs_.Exists("LMTRK0.Dat"));
}

TEST_F(HarvestTest, LogReadErrorStopsBeforeAnythingIsSaved) {
  WriteLog({L("03/14/94", "1:1/1 connected"), L("03/15/94", "x")});
  FaultInjectingFileSystem fs(fs_);
  // The first read fails, and the error has to leave HarvestLog as an exception, with no data,
  // index or request file created.
  fs.Arm({FileOp::kRead, 1, EIO});
  Platform platform{fs, console_, clock_};
  EXPECT_THROW(HarvestLog(platform, settings_), FatalIoError);
  EXPECT_EQ(fs_.Names(), std::set<std::string>{"MQ.LOG"});
}

TEST_F(HarvestTest, WriteFailureStopsAndLeavesTheIndexAsItWas) {
  WriteLog({L("03/14/94", "1:1/1 connected"), L("03/14/94", "File(s) requested: A"),
            L("03/14/94", "A (1b)"), L("03/15/94", "x")});
  FaultInjectingFileSystem fs(fs_);
  fs.Arm({FileOp::kWrite, 1, ENOSPC});  // the day's records are the first write
  Platform platform{fs, console_, clock_};
  try {
    HarvestLog(platform, settings_);
    FAIL() << "no error";
  } catch (const FatalIoError& e) {
    EXPECT_EQ(e.number(), ENOSPC);
  }
  // Without an index entry the day does not count as stored, so a later run can collect it again.
  // Had the request entry gone out already, that run would write it a second time.
  EXPECT_FALSE(fs_.Exists("LMTRK94.IDX"));
  EXPECT_EQ(fs_.Read("FREQ.LST"), "");  // its entry waits for the index save
}

}  // namespace
}  // namespace lumatrak::testing
