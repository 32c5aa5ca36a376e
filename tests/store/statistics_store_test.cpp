/*
 * Drives StatisticsStore mostly on an in-memory file system, checking the exact bytes it leaves
 * behind. Flushing a day appends one 27-byte record per system to the year's data file and notes
 * the first and last record numbers in an index held in memory; saving then writes that index to
 * its own file. The usual order is therefore load a year, flush days, save, and read days back
 * through the index. Damaged files and injected faults must end in a FatalIoError whose number
 * tells the cause. The last tests use a real disk, where the spelling of file names matters.
 */
#include "store/statistics_store.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <stdexcept>

#include "platform/fatal_io_error.h"
#include "platform/fault_injection.h"
#include "platform/memory_file_system.h"
#include "platform/posix_file_system.h"
#include "store/day_record.h"
#include "store/format.h"
#include "support/temp_dir.h"

namespace lumatrak {
namespace {

// Addresses that differ in one field only, so records sort by the number given here.
NodeAddress A(uint16_t node) { return {1, 2, node, 0}; }

class StatisticsStoreTest : public ::testing::Test {
 protected:
  // Flushes a day with one system per node given, each with `seconds` sent.
  void FlushDay(DateTriple date, std::initializer_list<uint16_t> nodes, int seconds = 1) {
    SystemList list;
    for (uint16_t node : nodes) {
      SystemTotals& s = list.FindOrInsertSystem(A(node));
      // Each figure follows from the node or from `seconds`, so a merged total shows what was
      // added: node 3 flushed on two days gives 300 + 300 = 600 bytes.
      s.bytesSent = Real6::FromInteger(node * 100);
      s.sendSeconds = seconds;
      s.receiveSeconds = 2 * seconds;
    }
    store_.FlushDay(list, date);
    // A flush also empties the list, so the same list can take the next day without carrying
    // systems over.
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.current(), nullptr);
  }

  IndexEntry Entry(int month, int day) const { return store_.index().At(month, day); }

  // Gives the number of the FatalIoError the action throws, or 0 if it returns normally. An
  // exception of another type is not caught here and fails the test.
  int FatalNumber(const std::function<void()>& action) {
    try {
      action();
    } catch (const FatalIoError& e) {
      return e.number();
    }
    return 0;
  }

  // Declared before store_, which is constructed from it: members are initialized in the order of
  // declaration.
  MemoryFileSystem fs_;
  StatisticsStore store_{fs_};
};

TEST_F(StatisticsStoreTest, LoadMissingYearGivesZeroTableAndNoFile) {
  // Puts an entry in the table first, so that the zero entry checked below shows the load cleared
  // it.
  FlushDay({3, 1, 94}, {1});
  EXPECT_FALSE(store_.LoadYearIndex(95));
  EXPECT_EQ(Entry(3, 1), IndexEntry{});
  EXPECT_FALSE(fs_.Exists("LMTRK95.IDX"));
}

// Record numbers run on across days: three systems take 1 to 3, so the next day starts at 4. The
// file grows to 3 * 27 = 81 bytes, then to 5 * 27 = 135.
TEST_F(StatisticsStoreTest, FlushNumbersRecordsFromOne) {
  store_.LoadYearIndex(94);
  FlushDay({3, 14, 94}, {5, 3, 9});
  EXPECT_EQ(Entry(3, 14), (IndexEntry{1, 3}));
  EXPECT_EQ(fs_.Read("LMTRK94.Dat").size(), 81u);
  FlushDay({3, 15, 94}, {1, 2});
  EXPECT_EQ(Entry(3, 15), (IndexEntry{4, 5}));
  EXPECT_EQ(fs_.Read("LMTRK94.Dat").size(), 135u);
}

TEST_F(StatisticsStoreTest, RecordsAreInAddressOrderWithExactBytes) {
  store_.LoadYearIndex(94);
  SystemList list;
  // The larger address is inserted first, yet is expected in the second record: the order comes
  // from the address, not from insertion.
  SystemTotals& s = list.FindOrInsertSystem({1, 234, 56, 7});
  s.bytesSent = Real6::FromInteger(500);
  s.bytesReceived = Real6::FromInteger(100);
  s.sendSeconds = 3;
  s.receiveSeconds = -1;
  list.FindOrInsertSystem({1, 1, 1, 0});
  store_.FlushDay(list, {1, 2, 94});
  const std::string data = fs_.Read("LMTRK94.Dat");
  ASSERT_EQ(data.size(), 54u);
  const std::string second = data.substr(27);
  // Numbers are stored low byte first, so 234 is EA 00. The length of 27 must be given because the
  // literal holds zero bytes, at which a plain C string would end.
  const std::string expected(
      "\x01\xEA\x00\x38\x00\x07\x00"  // 1:234/56.7
      "\x89\x00\x00\x00\x00\x7A"      // 500
      "\x87\x00\x00\x00\x00\x48"      // 100
      "\x03\x00\x00\x00"              // 3 seconds
      "\xFF\xFF\xFF\xFF",
      27);  // -1 seconds
  EXPECT_EQ(second, expected);
  EXPECT_EQ(data.substr(0, 7), std::string("\x01\x01\x00\x01\x00\x00\x00", 7));
}

// A day without systems looks the same as a day never flushed: its entry stays zero and no data
// file is made.
TEST_F(StatisticsStoreTest, EmptyDayStoresNothing) {
  store_.LoadYearIndex(94);
  FlushDay({3, 14, 94}, {});
  EXPECT_EQ(Entry(3, 14), IndexEntry{});
  EXPECT_FALSE(store_.IsDayStored(3, 14));
  EXPECT_FALSE(fs_.Exists("LMTRK94.Dat"));
}

TEST_F(StatisticsStoreTest, PartialRecordIsOverwritten) {
  // 30 bytes are one whole record and 3 bytes of a second. The new record takes number 2 and
  // starts at offset 27, over those 3 bytes, so the file ends at 54 and not at 57.
  fs_.WriteFile("LMTRK94.Dat", std::string(30, 'x'));
  store_.LoadYearIndex(94);
  FlushDay({3, 14, 94}, {1});
  EXPECT_EQ(Entry(3, 14), (IndexEntry{2, 2}));
  const std::string data = fs_.Read("LMTRK94.Dat");
  EXPECT_EQ(data.size(), 54u);
  EXPECT_EQ(data[27], '\x01');
}

TEST_F(StatisticsStoreTest, SavedIndexLayout) {
  store_.LoadYearIndex(94);
  FlushDay({2, 1, 94}, {1});
  FlushDay({12, 31, 94}, {1, 2});
  store_.SaveYearIndex(94);
  const std::string index = fs_.Read("LMTRK94.IDX");
  ASSERT_EQ(index.size(), kYearIndexSize);
  // An entry is 8 bytes and every month has 31 places. February 1 is at 31 * 8 = 248, and December
  // 31 at (11 * 31 + 30) * 8 = 2968, the last entry of the 2976 bytes.
  EXPECT_EQ(index.substr(248, 8), std::string("\x01\0\0\0\x01\0\0\0", 8));
  EXPECT_EQ(index.substr(2968, 8), std::string("\x02\0\0\0\x03\0\0\0", 8));
  // The search starts right after February 1, so this shows that all entries up to December 31 are
  // zero.
  EXPECT_EQ(index.find_first_not_of('\0', 256), 2968u);
  EXPECT_FALSE(fs_.Exists("LMTRK94.IDX.TMP"));

  StatisticsStore reloaded(fs_);
  EXPECT_TRUE(reloaded.LoadYearIndex(94));
  EXPECT_EQ(reloaded.index(), store_.index());
}

TEST_F(StatisticsStoreTest, ReadStoredDayMergesDays) {
  store_.LoadYearIndex(94);
  FlushDay({3, 14, 94}, {3, 5}, 10);
  FlushDay({3, 15, 94}, {3}, 20);
  store_.SaveYearIndex(94);
  SystemList list;
  store_.ReadStoredDay(list, 94, 3, 14);
  store_.ReadStoredDay(list, 94, 3, 15);
  ASSERT_EQ(list.count(), 2);
  // Node 3 is in both days and is summed into one system; node 5 is only in the first and keeps
  // its 10 seconds at the tail.
  const SystemTotals& merged = list.head();
  EXPECT_EQ(merged.address, A(3));
  EXPECT_EQ(merged.bytesSent.Truncated(), 600);
  EXPECT_EQ(merged.sendSeconds, 30);
  EXPECT_EQ(merged.receiveSeconds, 60);
  EXPECT_EQ(list.tail().sendSeconds, 10);
}

TEST_F(StatisticsStoreTest, IndexShorterThan2976BytesStops) {
  // An empty file counts as damaged, unlike an absent one, which loads as a table of zeros.
  for (size_t length : {size_t{0}, size_t{1}, kYearIndexSize - 1}) {
    fs_.WriteFile("LMTRK94.IDX", std::string(length, '\0'));
    EXPECT_EQ(FatalNumber([&] { store_.LoadYearIndex(94); }), kExitShortYearIndex) << length;
  }
}

TEST_F(StatisticsStoreTest, LongerIndexReadsFirst2976Bytes) {
  std::string bytes(kYearIndexSize + 10, '\0');
  // Bytes 0 and 4 are the low bytes of January 1's first and last record numbers; the 9 lies just
  // past the table.
  bytes[0] = 1;
  bytes[4] = 1;
  bytes[kYearIndexSize] = 9;
  fs_.WriteFile("LMTRK94.IDX", bytes);
  EXPECT_TRUE(store_.LoadYearIndex(94));
  EXPECT_EQ(Entry(1, 1), (IndexEntry{1, 1}));
}

TEST_F(StatisticsStoreTest, IndexThatCannotBeOpenedStopsUnlessMissing) {
  fs_.WriteFile("LMTRK94.IDX", std::string(kYearIndexSize, '\0'));
  FaultInjectingFileSystem faulty(fs_);
  // The first open is the listing that looks for a second spelling.
  faulty.Arm({FileOp::kOpen, 2, EACCES});
  StatisticsStore store(faulty);
  // Were this taken for a missing index, the run would start from a zero table, and its next save
  // would replace the real one.
  EXPECT_EQ(FatalNumber([&] { store.LoadYearIndex(94); }), EACCES);
}

TEST_F(StatisticsStoreTest, ReadStoredDayNeedsTheDataFile) {
  store_.LoadYearIndex(94);
  FlushDay({3, 14, 94}, {1, 2});
  // The index in memory still names records 1 and 2, so the missing file is an error and not an
  // empty day.
  fs_.Remove("LMTRK94.Dat");
  SystemList list;
  EXPECT_EQ(FatalNumber([&] { store_.ReadStoredDay(list, 94, 3, 14); }), ENOENT);
}

TEST_F(StatisticsStoreTest, ReadStoredDayStopsOnShortDataFile) {
  store_.LoadYearIndex(94);
  FlushDay({3, 14, 94}, {1, 2});
  // 40 bytes hold record 1 and only 13 bytes of record 2, while the entry names both.
  fs_.WriteFile("LMTRK94.Dat", fs_.Read("LMTRK94.Dat").substr(0, 40));
  SystemList list;
  EXPECT_EQ(FatalNumber([&] { store_.ReadStoredDay(list, 94, 3, 14); }), kExitShortDayData);
}

TEST_F(StatisticsStoreTest, DamagedEntries) {
  std::string index(kYearIndexSize, '\0');
  auto put = [&](int month, int day, int32_t first, int32_t last) {
    const size_t at = IndexEntryOffset(month, day);
    for (int i = 0; i < 4; ++i) {
      // The cast to unsigned comes before the shift, so a negative number such as -5 is written as
      // its two's complement bytes, low byte first.
      index[at + i] = static_cast<char>(static_cast<uint32_t>(first) >> (8 * i));
      index[at + 4 + i] = static_cast<char>(static_cast<uint32_t>(last) >> (8 * i));
    }
  };
  put(1, 1, 2, 1);           // first above last: nothing merged
  put(1, 2, -5, 1);          // before the first record
  put(1, 3, 1, 2000000000);  // far past the end of the file
  fs_.WriteFile("LMTRK94.IDX", index);
  // One record only. The end of the third entry's range, 2000000000 * 27 bytes, is an offset that
  // does not fit in 32 bits.
  fs_.WriteFile("LMTRK94.DAT", std::string(27, '\x01'));
  ASSERT_TRUE(store_.LoadYearIndex(94));
  SystemList list;
  store_.ReadStoredDay(list, 94, 1, 1);
  EXPECT_EQ(list.count(), 0);
  EXPECT_EQ(FatalNumber([&] { store_.ReadStoredDay(list, 94, 1, 2); }), kExitBadIndexEntry);
  EXPECT_EQ(FatalNumber([&] { store_.ReadStoredDay(list, 94, 1, 3); }), kExitShortDayData);
}

TEST_F(StatisticsStoreTest, MonthOrDayOutsideTheIndexIsRejected) {
  store_.LoadYearIndex(94);
  // Asking about an impossible date just answers no; flushing or reading one throws.
  EXPECT_FALSE(store_.IsDayStored(13, 1));
  EXPECT_FALSE(store_.IsDayStored(1, 0));
  EXPECT_FALSE(store_.IsDayStored(1, 32));
  SystemList list;
  // With a system to write, the absence of a data file at the end shows that the date is checked
  // before anything is appended.
  list.FindOrInsertSystem(A(1));
  EXPECT_THROW(store_.FlushDay(list, {13, 40, 94}), std::out_of_range);
  EXPECT_THROW(store_.ReadStoredDay(list, 94, 0, 1), std::out_of_range);
  EXPECT_FALSE(fs_.Exists("LMTRK94.Dat"));
}

TEST_F(StatisticsStoreTest, OneSyncOfTheDataFilePerSave) {
  FaultInjectingFileSystem counting(fs_);
  StatisticsStore store(counting);
  store.LoadYearIndex(94);
  for (uint16_t day = 1; day <= 20; ++day) {
    SystemList list;
    list.FindOrInsertSystem(A(day));
    store.FlushDay(list, {1, day, 94});
  }
  store.SaveYearIndex(94);
  // The new data file's directory entry, the data file, the temporary index
  // and the directory of the renamed index: one sync each.
  EXPECT_EQ(counting.Calls(FileOp::kSync), 4);
  store.SaveYearIndex(94);  // nothing new appended: no data file sync
  // The second save adds two syncs: the temporary index and the directory.
  EXPECT_EQ(counting.Calls(FileOp::kSync), 6);
}

TEST_F(StatisticsStoreTest, FailedSaveLeavesThePreviousIndexWhole) {
  store_.LoadYearIndex(94);
  FlushDay({1, 1, 94}, {1});
  store_.SaveYearIndex(94);
  const std::string before = fs_.Read("LMTRK94.IDX");
  const std::string data_before = fs_.Read("LMTRK94.Dat");

  // Every fault point of one save: the data file's sync and close, then the
  // temporary index's create, write, sync, close and rename.
  const FaultPlan faults[] = {
      {FileOp::kSync, 1, EIO},     {FileOp::kClose, 1, EIO}, {FileOp::kCreate, 1, ENOSPC},
      {FileOp::kWrite, 1, ENOSPC}, {FileOp::kSync, 2, EIO},  {FileOp::kClose, 2, EIO},
      {FileOp::kRename, 1, EXDEV},
  };
  for (const FaultPlan& fault : faults) {
    FaultInjectingFileSystem faulty(fs_);
    StatisticsStore store(faulty);
    ASSERT_TRUE(store.LoadYearIndex(94));
    SystemList list;
    list.FindOrInsertSystem(A(2));
    store.FlushDay(list, {1, 2, 94});
    // The plans count calls from the start of the save, but the wrapper counts from its creation,
    // so the calls made by the load and the flush are added.
    faulty.Arm({fault.op, fault.k + faulty.Calls(fault.op), fault.error});
    EXPECT_EQ(FatalNumber([&] { store.SaveYearIndex(94); }), fault.error)
        << FileOpName(fault.op) << " " << fault.k;
    EXPECT_EQ(fs_.Read("LMTRK94.IDX"), before) << FileOpName(fault.op) << " " << fault.k;
    EXPECT_FALSE(fs_.Exists("LMTRK94.IDX.TMP"));
    // The flush appended a record that the kept index does not name; putting the old data back
    // gives each fault the same start.
    fs_.WriteFile("LMTRK94.Dat", data_before);
  }
}

TEST(StatisticsStoreDiskTest, HarvestAndReportSpellingsReachOneFile) {
  testing::TempDir dir;
  testing::ScopedChdir chdir(dir.path());
  PosixFileSystem fs;
  StatisticsStore store(fs);
  store.LoadYearIndex(7);
  SystemList list;
  list.FindOrInsertSystem(A(1));
  store.FlushDay(list, {5, 5, 7});
  store.SaveYearIndex(7);
  EXPECT_TRUE(testing::FileExists("LMTRK7.Dat"));
  EXPECT_TRUE(testing::FileExists("LMTRK7.IDX"));
  // The flush left the list empty, so the one system counted below comes from the disk.
  store.ReadStoredDay(list, 7, 5, 5);
  EXPECT_EQ(list.count(), 1);
}

TEST(StatisticsStoreDiskTest, SaveReplacesALowerCaseIndexInPlace) {
  testing::TempDir dir;
  testing::ScopedChdir chdir(dir.path());
  testing::WriteWholeFile("lmtrk94.idx", std::string(kYearIndexSize, '\0'));
  PosixFileSystem fs;
  StatisticsStore store(fs);
  ASSERT_TRUE(store.LoadYearIndex(94));
  SystemList list;
  list.FindOrInsertSystem(A(1));
  store.FlushDay(list, {5, 5, 94});
  store.SaveYearIndex(94);
  // The index is replaced under the spelling found on the disk; a second file beside it would
  // leave two spellings for one year.
  EXPECT_FALSE(testing::FileExists("LMTRK94.IDX"));
  // May 5 is at (4 * 31 + 4) * 8 = 1024, where the low byte of the first record number, 1, is
  // stored.
  EXPECT_EQ(testing::ReadWholeFile("lmtrk94.idx")[IndexEntryOffset(5, 5)], 1);
}

}  // namespace
}  // namespace lumatrak
