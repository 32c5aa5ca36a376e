// binkd's log through the harvest: days of interleaved sessions, the year
// rule, lines around midnight, rotated and compressed logs read as one
// stream, and the choice of format.
#include <cerrno>
#include <map>
#include <set>

#include "harvest/binkd/binkd_fixture.h"
#include "harvest/binkd/binkd_log.h"
#include "platform/fatal_io_error.h"

namespace lumatrak::testing {
namespace {

using Strings = std::vector<std::string>;

// Stored records drop the domain and write the point out, so 2:5020/1@fidonet comes back as
// 2:5020/1.0.
constexpr char kNode1[] = "2:5020/1@fidonet";
constexpr char kNode2[] = "2:5020/2@fidonet";

TEST_F(BinkdHarvestTest, StoresEachDaysTransfersPerSystem) {
  clock_.Set({2024, 12, 17});
  WriteBinkd(
      "binkd",
      {"", B("16 Dec", "18:18:50", "BEGIN, binkd/1.1a-115/Linux -s binkd.cfg", 6000, ' '),
       B("16 Dec", "18:18:55", "incoming session with 127.0.0.1", 6428),
       B("16 Dec", "18:18:55", "call to 2:5020/1@fidonet", 6429),
       B("16 Dec", "18:18:56", Rcvd(1536, 1, kNode2), 6428),
       B("16 Dec", "18:18:57", Sent(122880, 1, kNode1), 6429),
       B("16 Dec", "18:19:10", Sent(925650, 10, kNode2), 6428),
       B("16 Dec", "18:19:11", "done (from 2:5020/2@fidonet, OK, S/R: 1/1 (925650/1536 bytes))",
         6428),
       // A wrong password, a refused call: nothing moved.
       B("16 Dec", "19:00:00", "`CRAM-MD5-0123': incorrect password", 6500, '?'),
       B("16 Dec", "19:00:00", "done (from 2:5020/3@fidonet, failed, S/R: 0/0 (0/0 bytes))", 6500),
       B("16 Dec", "19:05:00", "connection to 2:5020/9@fidonet failed: Connection refused", 6501,
         '?'),
       // A killed session writes no "done"; what it received still counts.
       B("16 Dec", "20:00:00", Rcvd(4000, 2, "2:5020/1.5@fidonet"), 6502),
       B("16 Dec", "20:00:01", "receiving big.zip (1500000 byte(s), off 0)", 6502, '-'),
       // Today's lines wait for tomorrow.
       B("17 Dec", "08:00:00", Rcvd(10, 1, kNode1), 6600)},
      {2024, 12, 17});
  settings_.logFile = "binkd";
  Harvest();
  // System 2 receives 1536 bytes in 1 s and is sent 925650 bytes in 10 s, both in session 6428,
  // whose lines are mixed with those of session 6429. Its "done" line repeats the same totals, so
  // adding those in as well would double the record.
  EXPECT_EQ(DayRecords(24, 12, 16),
            (Strings{"2:5020/1.0 S 122880b 1s R 0b 0s", "2:5020/1.5 S 0b 0s R 4000b 2s",
                     "2:5020/2.0 S 925650b 10s R 1536b 1s",
                     // Listed for their failed session and unanswered call.
                     "2:5020/3.0 S 0b 0s R 0b 0s", "2:5020/9.0 S 0b 0s R 0b 0s"}));
  // An index entry of {0, 0} marks a day with nothing stored. The clock stands on 17 December, so
  // that day's transfer is held back although its line reads well.
  EXPECT_EQ(StoredEntry(24, 12, 17), (IndexEntry{0, 0}));
  EXPECT_FALSE(fs_.Exists("FREQ.LST"));  // binkd's log names no requested files
}

TEST_F(BinkdHarvestTest, LinesThatDoNotReadBookNothing) {
  clock_.Set({2024, 12, 20});
  // Each line fails in its own way: an address cut off before the closing bracket, a letter inside
  // the size, a zone above 255, a process number without its square brackets, and a line in the
  // other log format. The last line reads but moves no bytes.
  WriteBinkd("binkd",
             {B("16 Dec", "10:00:00", "rcvd: f (1536, 1536.00 CPS, 2:5020/2@fid"),
              B("16 Dec", "10:00:00", "rcvd: f (15x6, 1536.00 CPS, 2:5020/2@fidonet)"),
              B("16 Dec", "10:00:00", "rcvd: f (1536, 1536.00 CPS, 300:5020/2@fidonet)"),
              "+ 16 Dec 10:00:00 6428 " + Rcvd(1, 1, kNode2), "03/14/94 10:00  2:5020/2 connected",
              B("17 Dec", "10:00:00", "x")},
             {2024, 12, 17});
  settings_.logFile = "binkd";
  Harvest();
  EXPECT_EQ(StoredEntry(24, 12, 16), (IndexEntry{0, 0}));
  // Besides the empty index entry, not even the data file for the year may be created.
  EXPECT_FALSE(fs_.Exists("LMTRK24.Dat"));
}

// Each log line is dated by the year rule; every stored day holds one record.
struct YearCase {
  const char* name;
  std::vector<const char*> days;  // one transfer line each, in log order
  // The year of the last line is worked out from this date, and the years of the lines before it
  // are counted back from there.
  CalendarDate changed;
  // Must lie after the days expected in the store, because lines dated today are left for a later
  // harvest.
  CalendarDate today;
  // Month, day and two-digit year, in that order: {12, 30, 24} is 30 December 2024. The two dates
  // above are written year first instead.
  std::vector<DateTriple> stored;
  // GoogleTest finds this through argument-dependent lookup and prints the case's name instead of
  // its raw bytes when a test fails.
  friend void PrintTo(const YearCase& c, std::ostream* os) { *os << c.name; }
};

// The dates in a binkd log carry no year, so these cases fix how one is found. A day earlier in
// the calendar than the running one means either a new year or a clock that was set back, and the
// distance between the two days decides which.
class BinkdYearTest : public BinkdHarvestTest, public ::testing::WithParamInterface<YearCase> {};

TEST_P(BinkdYearTest, DatesEachDayFromTheLastChange) {
  const YearCase& c = GetParam();
  std::string text;
  // The lines differ only in their day, and all name one system. Lines booked on the same day
  // therefore merge into a single record, and the number of records equals the number of days
  // stored.
  for (const char* day : c.days) text += B(day, "12:00:00", Rcvd(100, 1, kNode1)) + "\n";
  WriteBinkdText("binkd", text, c.changed);
  clock_.Set(c.today);
  settings_.logFile = "binkd";
  Harvest();
  size_t records = 0;
  // Summing over all hundred two-digit years catches a day stored beyond the expected ones, for
  // instance under a wrong year. The loop below then checks that each expected day is there.
  for (int year = 0; year < 100; ++year) records += Records(year).size();
  EXPECT_EQ(records, c.stored.size());
  for (const DateTriple& d : c.stored) {
    EXPECT_NE(StoredEntry(d.year, d.month, d.day), (IndexEntry{0, 0})) << DateText(d);
  }
}

// Half a year is the dividing line. From 1 July back to 1 January is 181 days, so it is a clock
// step and the line joins 1 July; from 10 August back to 1 February is 190 days, so a new year
// begins. A step can also cross the year's end: 30 December after 2 January is three days back,
// not most of a year forward. In the case of the clock that ran ahead, 15 March stays the running
// day and takes the lines of 10 and 11 March, leaving three days.
INSTANTIATE_TEST_SUITE_P(
    Cases, BinkdYearTest,
    ::testing::Values(YearCase{"AcrossANewYear",
                               {"30 Dec", "31 Dec", "01 Jan", "02 Jan"},
                               {2025, 1, 2},
                               {2025, 6, 1},
                               {{12, 30, 24}, {12, 31, 24}, {1, 1, 25}, {1, 2, 25}}},
                      YearCase{"TwoYearsWithSilentMonths",
                               {"10 Mar", "01 Jun", "31 Dec", "02 Jan", "15 Jul", "20 Dec",
                                "05 Jan", "10 Mar"},
                               {2025, 3, 11},
                               {2025, 6, 1},
                               {{3, 10, 23},
                                {6, 1, 23},
                                {12, 31, 23},
                                {1, 2, 24},
                                {7, 15, 24},
                                {12, 20, 24},
                                {1, 5, 25},
                                {3, 10, 25}}},
                      YearCase{"LastLineTheDayBeforeTheChange",
                               {"30 Dec", "31 Dec"},
                               {2025, 1, 1},
                               {2025, 6, 1},
                               {{12, 30, 24}, {12, 31, 24}}},
                      YearCase{"LastLineOnTheDayOfTheChange",
                               {"31 Dec", "01 Jan"},
                               {2025, 1, 1},
                               {2025, 6, 1},
                               {{12, 31, 24}, {1, 1, 25}}},
                      YearCase{"LastLineLaterInTheYearThanTheChange",
                               {"19 Dec", "20 Dec"},
                               {2025, 3, 1},
                               {2025, 6, 1},
                               {{12, 19, 24}, {12, 20, 24}}},
                      // A step back of a clock is no new year: its lines
                      // are booked on the running day.
                      YearCase{"TwoDaysBackIsAClockStep",
                               {"10 Mar", "08 Mar"},
                               {2025, 3, 10},
                               {2025, 6, 1},
                               {{3, 10, 25}}},
                      YearCase{"AClockThatRanAheadDatesNothingAYearEarly",
                               {"08 Mar", "09 Mar", "15 Mar", "10 Mar", "11 Mar"},
                               {2025, 3, 12},
                               {2025, 6, 1},
                               {{3, 8, 25}, {3, 9, 25}, {3, 15, 25}}},
                      YearCase{"HalfAYearBackIsStillAClockStep",
                               {"01 Jul", "01 Jan", "02 Jul"},
                               {2025, 7, 2},
                               {2025, 8, 1},
                               {{7, 1, 25}, {7, 2, 25}}},
                      YearCase{"MoreThanHalfAYearBackIsANewYear",
                               {"10 Aug", "01 Feb"},
                               {2025, 2, 2},
                               {2025, 6, 1},
                               {{8, 10, 24}, {2, 1, 25}}},
                      YearCase{"AStepBackOverANewYearIsNoNewYear",
                               {"02 Jan", "30 Dec", "03 Jan"},
                               {2025, 1, 3},
                               {2025, 6, 1},
                               {{1, 2, 25}, {1, 3, 25}}},
                      YearCase{"TheDayBeforeIsNoNewYear",
                               {"16 Dec", "15 Dec", "16 Dec"},
                               {2024, 12, 17},
                               {2025, 6, 1},
                               {{12, 16, 24}}},
                      YearCase{"FebruaryEndsOnEitherDay",
                               {"28 Feb", "01 Mar", "29 Feb", "01 Mar", "28 Feb", "02 Mar"},
                               {2024, 3, 2},
                               {2025, 6, 1},
                               {{2, 28, 24}, {3, 1, 24}, {3, 2, 24}}},
                      YearCase{"ACenturyTurns",
                               {"31 Dec", "01 Jan"},
                               {2100, 1, 5},
                               {2100, 6, 1},
                               {{12, 31, 99}, {1, 1, 0}}}),
    [](const ::testing::TestParamInfo<YearCase>& info) { return info.param.name; });

TEST_F(BinkdHarvestTest, StandardInputIsDatedFromToday) {
  // Standard input is dated from the clock instead of a file's last change. With today at 3
  // January 2025, the line of 2 January falls in 2025, and 31 December, before the turn of the
  // year, in 2024.
  clock_.Set({2025, 1, 3});
  fs_.standard_input() = Text({"", B("31 Dec", "10:00:00", Rcvd(5, 1, kNode1)),
                               B("01 Jan", "10:00:00", Rcvd(6, 1, kNode1)),
                               B("02 Jan", "10:00:00", Rcvd(7, 1, kNode1))});
  settings_.logFile = "";
  Harvest();
  EXPECT_EQ(DayRecords(24, 12, 31), Strings{"2:5020/1.0 S 0b 0s R 5b 1s"});
  EXPECT_EQ(DayRecords(25, 1, 1), Strings{"2:5020/1.0 S 0b 0s R 6b 1s"});
  EXPECT_EQ(DayRecords(25, 1, 2), Strings{"2:5020/1.0 S 0b 0s R 7b 1s"});
}

// Concurrent sessions write a moment late: a line of the day before, after
// the first line of the new day, is booked on the new day. Nothing is lost
// and no day is stored twice, also at the year's end.
TEST_F(BinkdHarvestTest, LateLinesAroundMidnightAreBookedOnTheNewDay) {
  clock_.Set({2025, 1, 3});
  WriteBinkd("binkd",
             {B("31 Dec", "23:59:58", Sent(100, 1, kNode1), 1),
              B("01 Jan", "00:00:01", Sent(200, 1, kNode1), 2),
              B("31 Dec", "23:59:59", Rcvd(300, 1, kNode1), 1),
              B("01 Jan", "00:00:05", Sent(400, 1, kNode1), 2),
              B("31 Dec", "23:59:59", Rcvd(500, 1, kNode2), 1),
              B("02 Jan", "00:00:01", Sent(1, 1, kNode1), 3),
              B("01 Jan", "23:59:59", Sent(2, 1, kNode1), 4), B("02 Jan", "10:00:00", "x")},
             {2025, 1, 2});
  settings_.logFile = "binkd";
  Harvest();
  EXPECT_EQ(DayRecords(24, 12, 31), Strings{"2:5020/1.0 S 100b 1s R 0b 0s"});
  // Sent is 200 + 400 = 600 bytes in 2 s. The 300 and 500 bytes received stand on lines dated 31
  // December, but these follow the first line of 1 January and so count here.
  EXPECT_EQ(DayRecords(25, 1, 1),
            (Strings{"2:5020/1.0 S 600b 2s R 300b 1s", "2:5020/2.0 S 0b 0s R 500b 1s"}));
  // The 2 bytes come from the line dated 1 January 23:59:59, which follows the first line of 2
  // January: 1 + 2 = 3 bytes in 2 s.
  EXPECT_EQ(DayRecords(25, 1, 2), Strings{"2:5020/1.0 S 3b 2s R 0b 0s"});
  // One record for 31 December, two for 1 January and one for 2 January; a fifth would mean that a
  // late line had opened a day again.
  EXPECT_EQ(Records(24).size() + Records(25).size(), 4u);
  EXPECT_FALSE(fs_.Exists("LMTRK26.IDX"));  // the late line made no second new year
}

// Counts the seeks on the files it opens.
class SeekCountingFileSystem : public FileSystem {
 public:
  // The wrapped file system is held by reference and must outlive this object.
  explicit SeekCountingFileSystem(FileSystem& base) : base_(base) {}
  using FileSystem::Open;
  // A failed open returns null and leaves the outcome as the base set it. Otherwise the file gets
  // a pointer to the counter kept under its name. Elements of a std::map do not move when others
  // are added, so the pointer stays valid while more files are opened, and opening a name again
  // goes on with the same counter.
  std::unique_ptr<File> Open(const std::string& name, OpenMode mode,
                             OpenOutcome* outcome) override {
    std::unique_ptr<File> file = base_.Open(name, mode, outcome);
    return file ? std::make_unique<CountingFile>(std::move(file), &seeks[name]) : nullptr;
  }
  void Rename(const std::string& from, const std::string& to) override { base_.Rename(from, to); }
  void Remove(const std::string& name) override { base_.Remove(name); }
  void SyncDirectoryOf(const std::string& name) override { base_.SyncDirectoryOf(name); }
  std::unique_ptr<FileLock> LockFile(const std::string& name) override {
    return base_.LockFile(name);
  }

  // Seeks by file name, summed over all opens of that name. The files write into this map, so they
  // must not be used after it is gone.
  std::map<std::string, int> seeks;

 private:
  class CountingFile : public File {
   public:
    // Takes ownership of the wrapped file, but only borrows the counter, which lives in the map of
    // the enclosing file system.
    CountingFile(std::unique_ptr<File> base, int* seeks) : base_(std::move(base)), seeks_(seeks) {}
    size_t Read(char* buffer, size_t n) override { return base_->Read(buffer, n); }
    void Write(const char* data, size_t n) override { base_->Write(data, n); }
    void Seek(uint64_t offset) override {
      // Counted before the call is passed on, so a seek that throws is counted too.
      ++*seeks_;
      base_->Seek(offset);
    }
    uint64_t Size() override { return base_->Size(); }
    void Truncate(uint64_t size) override { base_->Truncate(size); }
    void Sync() override { base_->Sync(); }
    void Close() override { base_->Close(); }
    const std::string& name() const override { return base_->name(); }
    std::optional<CalendarDate> ModificationDate() override { return base_->ModificationDate(); }

   private:
    std::unique_ptr<File> base_;
    int* seeks_;
  };

  FileSystem& base_;
};

TEST_F(BinkdHarvestTest, RerunStoresNothingTwiceAndReadsTheLogOnce) {
  clock_.Set({2024, 12, 18});
  WriteBinkd(
      "binkd",
      {B("16 Dec", "10:00:00", Rcvd(1, 1, kNode1)), B("17 Dec", "10:00:00", "x"),
       B("17 Dec", "11:00:00", Sent(2, 1, kNode2)), B("18 Dec", "10:00:00", Sent(3, 1, kNode2))},
      {2024, 12, 18});
  settings_.logFile = "binkd";
  // The second pass starts by seeking back to the log's start: a fresh
  // harvest reads the log twice, a rerun over stored days (all but today's)
  // once.
  SeekCountingFileSystem counting(fs_);
  // The platform is put together here so that the harvest opens its files through the counter;
  // files are then read back from fs_ beneath it.
  Platform platform{counting, console_, clock_};
  HarvestLog(platform, settings_);
  EXPECT_EQ(counting.seeks["binkd"], 1);
  const std::string data = fs_.Read("LMTRK24.Dat");
  // These are 16 December for system 1 and 17 December for system 2. The line of 18 December is
  // today's and waits.
  ASSERT_EQ(Records(24).size(), 2u);
  HarvestLog(platform, settings_);
  EXPECT_EQ(fs_.Read("LMTRK24.Dat"), data);
  // The counter was not reset, so an unchanged 1 means that the second run did not seek at all and
  // made no second pass.
  EXPECT_EQ(counting.seeks["binkd"], 1);
}

TEST_F(BinkdHarvestTest, DaySplitByARotationIsStoredWhole) {
  clock_.Set({2024, 12, 18});
  // The newer log's name comes first; its first line puts it second.
  WriteBinkd(
      "binkd",
      {B("16 Dec", "06:30:00", Sent(2000, 2, kNode1)), B("17 Dec", "10:00:00", Sent(7, 1, kNode1))},
      {2024, 12, 17});
  WriteBinkd(
      "binkd.1",
      {B("15 Dec", "10:00:00", Sent(5, 1, kNode1)), B("16 Dec", "06:00:00", Sent(1000, 1, kNode1))},
      {2024, 12, 16});
  // The pattern takes in both files, and the harvest has to put them in order by their contents.
  Logs({"binkd*"});
  Harvest();
  EXPECT_EQ(DayRecords(24, 12, 15), Strings{"2:5020/1.0 S 5b 1s R 0b 0s"});
  // The day's 1000 bytes in 1 s end binkd.1 and its 2000 bytes in 2 s begin binkd. Only when the
  // day stays open from one file to the next do they give one record of 3000 bytes in 3 s.
  EXPECT_EQ(DayRecords(24, 12, 16), Strings{"2:5020/1.0 S 3000b 3s R 0b 0s"});
  EXPECT_EQ(DayRecords(24, 12, 17), Strings{"2:5020/1.0 S 7b 1s R 0b 0s"});
}

// Debian's layout after weekly rotations across a new year: binkd, binkd.1
// and compressed older logs, each dated by its own last change.
TEST_F(BinkdHarvestTest, RotatedAndCompressedLogsAcrossANewYear) {
  clock_.Set({2025, 1, 10});
  // The sizes 1, 2, 4, 8 and 16 are distinct powers of two, so each stored sum shows exactly which
  // lines went into it.
  WriteBinkdText("logs/binkd.2.gz",
                 Gzip(Text({B("27 Dec", "10:00:00", Rcvd(1, 1, kNode1)),
                            B("31 Dec", "23:00:00", Rcvd(2, 1, kNode1))})),
                 {2024, 12, 31});
  WriteBinkd(
      "logs/binkd.1",
      {B("31 Dec", "23:30:00", Rcvd(4, 1, kNode1)), B("01 Jan", "10:00:00", Rcvd(8, 1, kNode1))},
      {2025, 1, 3});
  WriteBinkd("logs/binkd", {B("08 Jan", "10:00:00", Rcvd(16, 1, kNode1))}, {2025, 1, 9});
  Logs({"logs/binkd*"});
  Harvest();
  EXPECT_EQ(DayRecords(24, 12, 27), Strings{"2:5020/1.0 S 0b 0s R 1b 1s"});
  // This day spans two files: 2 bytes from the compressed log and 4 from binkd.1 make 6 in 2 s.
  // Each file's own last change must put the day in 2024, although binkd.1 was changed in 2025.
  EXPECT_EQ(DayRecords(24, 12, 31), Strings{"2:5020/1.0 S 0b 0s R 6b 2s"});
  EXPECT_EQ(DayRecords(25, 1, 1), Strings{"2:5020/1.0 S 0b 0s R 8b 1s"});
  EXPECT_EQ(DayRecords(25, 1, 8), Strings{"2:5020/1.0 S 0b 0s R 16b 1s"});
}

TEST_F(BinkdHarvestTest, DamagedCompressedLogStopsAndStoresNothingNew) {
  clock_.Set({2024, 12, 20});
  WriteBinkd("binkd", {B("16 Dec", "10:00:00", Rcvd(1, 1, kNode1)), B("17 Dec", "10:00:00", "x")},
             {2024, 12, 17});
  Logs({"binkd*"});
  Harvest();
  // Taken after a good harvest, so whatever differs later is the work of the failed one.
  const std::set<std::string> names = fs_.Names();
  const std::string index = fs_.Read("LMTRK24.IDX");
  const std::string whole = Gzip(Text({B("10 Dec", "10:00:00", Rcvd(1, 1, kNode1))}));
  // A gzip stream ends in eight bytes of checksum and length. Cutting three off leaves the
  // compressed text whole and only its ending incomplete, so the damage shows no earlier than the
  // end of the file.
  WriteBinkdText("binkd.2.gz", whole.substr(0, whole.size() - 3), {2024, 12, 10});
  try {
    Harvest();
    FAIL() << "no error";
  } catch (const FatalIoError& e) {
    EXPECT_EQ(e.number(), kExitDamagedCompressedLog);
    EXPECT_EQ(e.file(), "binkd.2.gz");
  }
  // The damaged log, written by the test itself, is the only new name allowed; a data, index or
  // temporary file left behind by the failed harvest would show up as another.
  std::set<std::string> expected = names;
  expected.insert("binkd.2.gz");
  EXPECT_EQ(fs_.Names(), expected);
  EXPECT_EQ(fs_.Read("LMTRK24.IDX"), index);
}

TEST_F(BinkdHarvestTest, MissingLogsArePassedOverButOneThatCannotBeOpenedStops) {
  WriteBinkd("binkd", {B("16 Dec", "10:00:00", Rcvd(1, 1, kNode1)), B("17 Dec", "10:00:00", "x")},
             {2024, 12, 17});
  // A pattern in a directory that does not exist and a plain name without a file are both passed
  // over, and the log named after them is still read.
  Logs({"nowhere/binkd*", "binkd.7", "binkd"});
  Harvest();
  EXPECT_EQ(Records(24).size(), 1u);

  // A directory under a log's name exists but cannot be opened for reading. That is an error and
  // not a missing log, so the harvest stops and reports EISDIR with that name.
  fs_.AddDirectory("binkd.1");
  Logs({"binkd.1", "binkd"});
  try {
    Harvest();
    FAIL() << "no error";
  } catch (const FatalIoError& e) {
    EXPECT_EQ(e.number(), EISDIR);
    EXPECT_EQ(e.file(), "binkd.1");
  }
}

// Lines before the first dated one are passed over; after it, the lines of
// the other format are undated.
TEST_F(BinkdHarvestTest, EachLogIsReadInTheFormatOfItsFirstDatedLine) {
  clock_.Set({2024, 12, 20});
  // This log begins in the classic format, and its binkd line for system 2 is there to be ignored.
  // The binkd log below holds classic lines in the same way, so each format is tried inside the
  // other.
  WriteLog({"Mailer log opened", L("03/14/94", "1:1/1 connected"),
            B("16 Dec", "10:00:00", Rcvd(1, 1, kNode2)),
            L("03/14/94", "TX -S: 500b, 00:03, 166 cps"), L("03/14/94", "File(s) requested: FILES"),
            L("03/14/94", "Sending FILES (2b)"), L("03/15/94", "x")});
  WriteBinkd("binkd",
             {"binkd log, lines before the first dated one",
              B("16 Dec", "10:00:00", Rcvd(1, 1, kNode1)), L("03/16/94", "1:1/1 connected"),
              L("03/16/94", "TX -S: 500b, 00:03, 166 cps"), B("17 Dec", "10:00:00", "x")},
             {2024, 12, 17});
  Logs({"binkd", "MQ.LOG"});
  Harvest();
  EXPECT_EQ(DayRecords(94, 3, 14), Strings{"1:1/1.0 S 500b 3s R 0b 0s"});
  // A second record here would mean that the classic lines of 16 March inside the binkd log had
  // been booked.
  EXPECT_EQ(Records(94).size(), 1u);
  // Only system 1 is listed: the byte received from system 2 stands in the classic log, where a
  // binkd line has no date.
  EXPECT_EQ(DayRecords(24, 12, 16), Strings{"2:5020/1.0 S 0b 0s R 1b 1s"});
  EXPECT_EQ(Requests(), "1:1/1.0 requested FILES(2b) on 3/14/94\r\n");
}

TEST_F(BinkdHarvestTest, ForcedFormatReadsEveryLogSo) {
  clock_.Set({2024, 12, 20});
  WriteLog({L("03/14/94", "1:1/1 connected"), L("03/14/94", "TX -S: 500b, 00:03, 166 cps"),
            L("03/15/94", "x")});
  WriteBinkd("binkd", {B("16 Dec", "10:00:00", Rcvd(1, 1, kNode1)), B("17 Dec", "10:00:00", "x")},
             {2024, 12, 17});
  Logs({"MQ.LOG", "binkd"});
  // Read as classic, the binkd log has no dated line and books nothing, so no index for 2024 is
  // created. The classic log is read as usual.
  settings_.extra.logFormat = LogFormatChoice::kClassic;
  Harvest();
  EXPECT_EQ(Records(94).size(), 1u);
  EXPECT_FALSE(fs_.Exists("LMTRK24.IDX"));

  // Now the binkd log gives its day. It can still be stored because the run before, which could
  // not read its dates, left no entry for it.
  settings_.extra.logFormat = LogFormatChoice::kBinkd;
  Harvest();
  EXPECT_EQ(Records(24).size(), 1u);
}

TEST_F(BinkdHarvestTest, BinkdLogUnderTheClassicNameIsRecognised) {
  clock_.Set({2024, 12, 20});
  WriteBinkd("MQ.LOG", {B("16 Dec", "10:00:00", Rcvd(1, 1, kNode1)), B("17 Dec", "10:00:00", "x")},
             {2024, 12, 17});
  // The settings name no log, so MQ.LOG is the default here, and the format follows from the lines
  // and not from the file's name.
  Harvest();
  EXPECT_EQ(DayRecords(24, 12, 16), Strings{"2:5020/1.0 S 0b 0s R 1b 1s"});
}

// A log whose day changes more often than its starts are kept reads the
// rest line by line and stores the same.
TEST_F(BinkdHarvestTest, DaysPastTheKeptStartsAreReadLineByLine) {
  clock_.Set({2025, 6, 1});
  const std::string text = Text(
      {B("14 Dec", "10:00:00", Rcvd(1, 1, kNode1)), B("15 Dec", "10:00:00", Rcvd(2, 1, kNode1)),
       B("14 Dec", "10:00:00", Rcvd(4, 1, kNode1)),  // late: booked on 15 Dec
       B("16 Dec", "10:00:00", Rcvd(8, 1, kNode1)), B("01 Jan", "10:00:00", Rcvd(16, 1, kNode1)),
       B("02 Jan", "10:00:00", Rcvd(32, 1, kNode1))});
  // Only two day starts are kept, so later days have to be recognised while reading, by the same
  // rules. The late line adds its 4 bytes to the 2 of 15 December, giving 6 bytes in 2 s. The
  // change on 5 January 2025 places the January days in 2025 and the December days in 2024.
  HarvestSurveyed(text, 2, {2025, 1, 5});
  EXPECT_EQ(DayRecords(24, 12, 14), Strings{"2:5020/1.0 S 0b 0s R 1b 1s"});
  EXPECT_EQ(DayRecords(24, 12, 15), Strings{"2:5020/1.0 S 0b 0s R 6b 2s"});
  EXPECT_EQ(DayRecords(24, 12, 16), Strings{"2:5020/1.0 S 0b 0s R 8b 1s"});
  EXPECT_EQ(DayRecords(25, 1, 1), Strings{"2:5020/1.0 S 0b 0s R 16b 1s"});
  EXPECT_EQ(DayRecords(25, 1, 2), Strings{"2:5020/1.0 S 0b 0s R 32b 1s"});
}

// With one start kept the whole log is read line by line: its first day is
// stored before the store is locked, the next ones on another thread.
TEST_F(BinkdHarvestTest, DaysReadLineByLineAfterTheLockAreStoredEachOnItsOwn) {
  clock_.Set({2025, 6, 1});
  const std::string text = Text(
      {B("14 Dec", "10:00:00", Rcvd(1, 1, kNode1)), B("15 Dec", "10:00:00", Rcvd(2, 1, kNode1)),
       B("15 Dec", "11:00:00", Rcvd(4, 1, kNode1)), B("16 Dec", "10:00:00", Rcvd(8, 1, kNode1))});
  // The two lines of 15 December must still come together in one record, 2 + 4 = 6 bytes in 2 s,
  // and the days on either side must stay apart from it.
  HarvestSurveyed(text, 1, {2025, 1, 5});
  EXPECT_EQ(DayRecords(24, 12, 14), Strings{"2:5020/1.0 S 0b 0s R 1b 1s"});
  EXPECT_EQ(DayRecords(24, 12, 15), Strings{"2:5020/1.0 S 0b 0s R 6b 2s"});
  EXPECT_EQ(DayRecords(24, 12, 16), Strings{"2:5020/1.0 S 0b 0s R 8b 1s"});
}

// binkd writes on while the harvest reads: what the first pass did not see
// (new lines, a line it saw half written) is left to the next run, which
// then stores it once, on its own day.
TEST_F(BinkdHarvestTest, LinesWrittenDuringAHarvestAreLeftToTheNextRun) {
  clock_.Set({2024, 12, 20});
  const std::string seen =
      Text({B("16 Dec", "23:59:00", Rcvd(1, 1, kNode1)), "+ 17 De"});  // a line half written
  const std::string grown = Text({B("16 Dec", "23:59:00", Rcvd(1, 1, kNode1)),
                                  B("17 Dec", "00:00:01", Rcvd(5, 1, kNode1)),
                                  B("17 Dec", "00:00:02", Rcvd(7, 1, kNode1))});
  BinkdLog log;
  uint64_t number = 0;
  // Plays the first pass by hand, giving each line without its line end and with a number counted
  // from 0. The survey thus knows the short text, while the harvest below reads the grown file.
  for (size_t start = 0, end; (end = seen.find('\n', start)) != std::string::npos;
       start = end + 1) {
    log.Survey(number++, std::string_view(seen).substr(start, end - start));
  }
  // The anchor is set once all lines are surveyed and before the harvest, which needs the years of
  // the days.
  log.Anchor({2024, 12, 17});
  fs_.WriteFile("binkd", grown);
  int error = 0;
  std::unique_ptr<File> file = fs_.Open("binkd", OpenMode::kRead, &error);
  Platform platform{fs_, console_, clock_};
  DayScan scan(platform, settings_);
  std::optional<BinkdDay> running;
  log.Harvest(scan, *file, &running);
  // Finish stores the day that is still open when the log ends; here that is 16 December, the last
  // day the survey saw.
  scan.Finish();
  EXPECT_EQ(DayRecords(24, 12, 16), Strings{"2:5020/1.0 S 0b 0s R 1b 1s"});
  // The survey saw only the beginning of a date, so 17 December is no day for this run, although
  // the file now holds two full lines of it.
  EXPECT_EQ(StoredEntry(24, 12, 17), (IndexEntry{0, 0}));

  // The next run goes through the whole harvest, which dates the log from the file itself, so the
  // last change has to be set.
  fs_.SetModificationDate("binkd", {2024, 12, 17});
  settings_.logFile = "binkd";
  Harvest();
  EXPECT_EQ(DayRecords(24, 12, 16), Strings{"2:5020/1.0 S 0b 0s R 1b 1s"});
  // Both new lines are booked now, 5 + 7 = 12 bytes in 2 s, while 16 December keeps its single
  // byte and is not added to again.
  EXPECT_EQ(DayRecords(24, 12, 17), Strings{"2:5020/1.0 S 0b 0s R 12b 2s"});
}

// A log cut short (logrotate's copytruncate) or rewritten between the two
// passes: the second pass stops where the text is no longer the one the
// first pass read, and the day then open is not stored.
class BinkdChangedLogTest : public BinkdHarvestTest,
                            public ::testing::WithParamInterface<const char*> {
 protected:
  // The text as the first pass reads it. Its 15 December has two lines, so a change can strike
  // while that day is open.
  static std::string Seen() {
    return Text(
        {B("14 Dec", "10:00:00", Rcvd(1, 1, kNode1)), B("15 Dec", "10:00:00", Rcvd(2, 1, kNode1)),
         B("15 Dec", "11:00:00", Rcvd(4, 1, kNode1)), B("16 Dec", "10:00:00", Rcvd(8, 1, kNode1))});
  }
  // With "cut" the last two lines are gone. With any other value the third line moves from 15 to
  // 16 December; the number of lines and the size of the text stay the same, so neither can give
  // the change away.
  static std::string Now(const std::string& change) {
    if (change == "cut") {
      return Text({B("14 Dec", "10:00:00", Rcvd(1, 1, kNode1)),
                   B("15 Dec", "10:00:00", Rcvd(2, 1, kNode1))});
    }
    return Text(
        {B("14 Dec", "10:00:00", Rcvd(1, 1, kNode1)), B("15 Dec", "10:00:00", Rcvd(2, 1, kNode1)),
         B("16 Dec", "11:00:00", Rcvd(4, 1, kNode1)), B("16 Dec", "10:00:00", Rcvd(8, 1, kNode1))});
  }
};

TEST_P(BinkdChangedLogTest, StopsTheHarvestWithoutTheOpenDay) {
  clock_.Set({2025, 6, 1});
  const std::string seen = Seen();
  BinkdLog log;
  uint64_t number = 0;
  for (size_t start = 0, end; (end = seen.find('\n', start)) != std::string::npos;
       start = end + 1) {
    // The survey works from the text in memory, so the file written afterwards can differ from it
    // just as a log changed between the passes would.
    log.Survey(number++, std::string_view(seen).substr(start, end - start));
  }
  log.Anchor({2024, 12, 17});
  fs_.WriteFile("binkd", Now(GetParam()));
  int error = 0;
  std::unique_ptr<File> file = fs_.Open("binkd", OpenMode::kRead, &error);
  Platform platform{fs_, console_, clock_};
  DayScan scan(platform, settings_);
  std::optional<BinkdDay> running;
  try {
    log.Harvest(scan, *file, &running);
    // Records the failure without leaving the function, unlike FAIL, so the scan is still finished
    // and the stored days are still checked.
    ADD_FAILURE() << "the change was not found";
  } catch (const FatalIoError& e) {
    EXPECT_EQ(e.number(), kExitLogChanged);
    EXPECT_NE(std::string(e.what()).find("binkd"), std::string::npos) << e.what();
  }
  // Must come before Finish, which would otherwise store the open day. At this point 15 December
  // may hold only part of its transfers, and a day once stored is not harvested again.
  scan.BlockOpenDay();
  scan.Finish();
  // This day was complete before the change was met, so it is kept. Neither the open day nor the
  // one after it leaves an entry, so a later harvest can still store them.
  EXPECT_EQ(DayRecords(24, 12, 14), Strings{"2:5020/1.0 S 0b 0s R 1b 1s"});
  EXPECT_EQ(StoredEntry(24, 12, 15), (IndexEntry{0, 0}));
  EXPECT_EQ(StoredEntry(24, 12, 16), (IndexEntry{0, 0}));
}

// Each value is passed to Now, where "rewritten" takes the branch for everything that is not
// "cut".
INSTANTIATE_TEST_SUITE_P(Changes, BinkdChangedLogTest, ::testing::Values("cut", "rewritten"));

}  // namespace
}  // namespace lumatrak::testing
