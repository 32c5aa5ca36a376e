/*
 * Tests a read-only check of a year's statistics files and the grouping of file names into years.
 * Most tests write a known good year into an in-memory file system, change raw bytes or whole
 * files, then list the year and check it. One table holds changes that must give exactly one kind
 * of damage, with its count and first date. A second holds changes that must leave the year whole
 * and only move a counter. The last tests cover I/O failures, which must stop the run as an
 * exception instead of being reported as damage.
 */
#include "store/store_check.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/fatal_io_error.h"
#include "platform/fault_injection.h"
#include "platform/memory_file_system.h"
#include "store/coding.h"
#include "store/format.h"
#include "store/link_record.h"
#include "store/statistics_store.h"
#include "store/store_files.h"

namespace lumatrak {
namespace {

// Names are compared with their case: the check must report these exact spellings, and the
// two-spellings cases put the same name in another case beside them.
constexpr char kIndex[] = "LMTRK94.IDX";
constexpr char kData[] = "LMTRK94.Dat";

// Year 94 as the harvest writes it: 3/14 holds nodes 1-3 (records 1-3),
// 3/15 nodes 2 and 4 (records 4-5), 3/16 node 5 (record 6). Each record
// sends 100 bytes per node number in 1 second and receives nothing in 2.
void WriteWholeYear(MemoryFileSystem& fs) {
  // The year is loaded before the first flush and saved after the last, so the saved index names
  // the record ranges of all three days.
  StatisticsStore store(fs);
  store.LoadYearIndex(94);
  const std::vector<std::pair<uint16_t, std::vector<uint16_t>>> days = {
      {14, {1, 2, 3}}, {15, {2, 4}}, {16, {5}}};
  for (const auto& [day, nodes] : days) {
    // A new list for each day keeps totals apart: node 2 gets 200 bytes on 3/14 and again 200 on
    // 3/15, in two records.
    SystemList list;
    for (uint16_t node : nodes) {
      SystemTotals& s = list.FindOrInsertSystem({1, 2, node, 0});
      s.bytesSent = Real6::FromInteger(node * 100);
      s.sendSeconds = 1;
      s.receiveSeconds = 2;
    }
    store.FlushDay(list, {3, day, 94});
  }
  store.SaveYearIndex(94);
}

// The raw changes a damaged store is made of.
void SetEntry(MemoryFileSystem& fs, int month, int day, int32_t first, int32_t last) {
  std::string index = fs.Read(kIndex);
  uint8_t bytes[8];
  EncodeFixed32(bytes, static_cast<uint32_t>(first));
  EncodeFixed32(bytes + 4, static_cast<uint32_t>(last));
  // Overwrites the entry's 8 bytes in place, first record then last, so the index keeps its length
  // and the other days their entries. A negative number goes in as its 32-bit pattern, -1 as four
  // FF bytes.
  index.replace(IndexEntryOffset(month, day), 8, reinterpret_cast<const char*>(bytes), 8);
  fs.WriteFile(kIndex, index);
}

// Records count from 1 and offsets from 0: with 27-byte records, record 4 starts at byte 3 * 27 =
// 81. The record must exist, since the byte is written by plain indexing.
void SetRecordByte(MemoryFileSystem& fs, int record, size_t offset, uint8_t value) {
  std::string data = fs.Read(kData);
  data[static_cast<size_t>(record - 1) * kDayRecordSize + offset] = static_cast<char>(value);
  fs.WriteFile(kData, data);
}

// Returns a copy, so the bytes stay usable after the data file is rewritten.
std::string Record(MemoryFileSystem& fs, int record) {
  return fs.Read(kData).substr(static_cast<size_t>(record - 1) * kDayRecordSize, kDayRecordSize);
}

// The bytes must be exactly one record long, or the records after it would shift and the test
// would see damage it did not mean to make.
void SetRecord(MemoryFileSystem& fs, int record, const std::string& bytes) {
  std::string data = fs.Read(kData);
  data.replace(static_cast<size_t>(record - 1) * kDayRecordSize, kDayRecordSize, bytes);
  fs.WriteFile(kData, data);
}

// The size is in bytes and need not fall on a record boundary, which is how a record cut in half
// is made.
void CutData(MemoryFileSystem& fs, size_t size) {
  fs.WriteFile(kData, fs.Read(kData).substr(0, size));
}

// A link figures file of `records` all-zero records, with a good header.
void WriteLinks(MemoryFileSystem& fs, size_t records, const std::string& tail = "") {
  uint8_t header[kLinkHeaderSize];
  EncodeLinkHeader(header);
  // The header goes in with its length, so a zero byte in it does not end the string early. The
  // tail stands for a record that was cut off.
  fs.WriteFile("LMTRK94.LNK", std::string(reinterpret_cast<const char*>(header), kLinkHeaderSize) +
                                  std::string(records * kLinkRecordSize, '\0') + tail);
}

// Goes through the directory listing, so the spellings found there are part of what is tested. It
// expects files of one year only. With none, at(0) throws and the test fails instead of reading
// past the vector.
YearCheck Check(MemoryFileSystem& fs) {
  const std::vector<YearFiles> years = ListYearFiles(fs);
  EXPECT_EQ(years.size(), 1u);
  return CheckYear(fs, years.at(0));
}

TEST(StoreCheckTest, WholeYearGivesItsContents) {
  MemoryFileSystem fs;
  WriteWholeYear(fs);
  const YearCheck check = Check(fs);
  EXPECT_TRUE(check.whole());
  EXPECT_TRUE(check.contentsRead);
  EXPECT_EQ(check.indexName, kIndex);
  EXPECT_EQ(check.dataName, kData);
  EXPECT_EQ(check.days, 3);
  EXPECT_EQ(check.systems, 5);  // node 2 on two days is one system
  EXPECT_EQ(check.records, 6);
  EXPECT_EQ(check.dataRecords, 6);
  // By record: 100 + 200 + 300 on 3/14, 200 + 400 on 3/15 and 500 on 3/16 make 1700. The seconds
  // below are 6 records of 1 and of 2.
  EXPECT_EQ(check.bytesSent.Value().Truncated(), 1700);
  EXPECT_TRUE(check.bytesReceived.Value().IsZero());
  EXPECT_EQ(check.sendSeconds, 6);
  EXPECT_EQ(check.receiveSeconds, 12);
  EXPECT_EQ(check.recordsPastLast, 0);
  EXPECT_EQ(check.unnamedRecords, 0);
  EXPECT_EQ(check.partialBytes, 0u);
  EXPECT_EQ(check.indexExtraBytes, 0u);
}

// One change to a good year and the single damage it must give. What the count counts depends on
// the kind: index entries, overlapping pairs, records, or files found in two spellings.
struct DamageCase {
  // Becomes part of the test's name through the generator at the end of the table, so it must be
  // unique and hold only letters and digits.
  const char* name;
  std::function<void(MemoryFileSystem&)> damage;
  DamageKind kind;
  int64_t count;
  DateTriple day;  // the first instance's; month 0 when it has none
};

class StoreDamageTest : public ::testing::TestWithParam<DamageCase> {};

// Each damage is found alone, counted, and dated by its first instance; the
// other checks do not report it again under another name.
TEST_P(StoreDamageTest, IsFoundOnce) {
  MemoryFileSystem fs;
  WriteWholeYear(fs);
  // The change edits files that are already there, so the whole year has to be written first.
  GetParam().damage(fs);
  const YearCheck check = Check(fs);
  // Stops the test here on any other number, since the lines below read element 0.
  ASSERT_EQ(check.damage.size(), 1u);
  const Damage& damage = check.damage[0];
  EXPECT_EQ(damage.kind, GetParam().kind);
  EXPECT_EQ(damage.count, GetParam().count);
  EXPECT_EQ(damage.day, GetParam().day);
}

// Traced for the cut inside a record: 4 * 27 + 10 = 118 bytes hold 4 whole records, so 3/15 (4-5)
// and 3/16 (6) both reach past the end, which gives count 2 dated 3/15. For the shared records,
// 3/16 becomes 5-6 while 3/15 holds 4-5. They meet in record 5, and the pair is dated by its
// earlier day, whichever entry was changed.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoreDamageTest,
    ::testing::Values(
        DamageCase{"DataFileCutByARecord",
                   [](MemoryFileSystem& fs) { CutData(fs, 5 * 27); },
                   DamageKind::kPastEnd,
                   1,
                   {3, 16, 94}},
        DamageCase{"DataFileCutInsideARecord",
                   [](MemoryFileSystem& fs) { CutData(fs, 4 * 27 + 10); },
                   DamageKind::kPastEnd,
                   2,
                   {3, 15, 94}},
        DamageCase{"DataFileMissing",
                   [](MemoryFileSystem& fs) { fs.Remove(kData); },
                   DamageKind::kPastEnd,
                   3,
                   {3, 14, 94}},
        DamageCase{"EntryPastTheEnd",
                   [](MemoryFileSystem& fs) { SetEntry(fs, 3, 16, 6, 9); },
                   DamageKind::kPastEnd,
                   1,
                   {3, 16, 94}},
        DamageCase{"DaysSharingRecords",
                   [](MemoryFileSystem& fs) { SetEntry(fs, 3, 16, 5, 6); },
                   DamageKind::kOverlap,
                   1,
                   {3, 15, 94}},
        DamageCase{"DayInsideAnother",
                   [](MemoryFileSystem& fs) { SetEntry(fs, 12, 1, 2, 2); },
                   DamageKind::kOverlap,
                   1,
                   {3, 14, 94}},
        DamageCase{"TwoDaysOneRange",
                   [](MemoryFileSystem& fs) { SetEntry(fs, 1, 5, 1, 3); },
                   DamageKind::kOverlap,
                   1,
                   {1, 5, 94}},
        DamageCase{"ReversedEntry",
                   [](MemoryFileSystem& fs) { SetEntry(fs, 3, 15, 5, 4); },
                   DamageKind::kEntryNotARange,
                   1,
                   {3, 15, 94}},
        DamageCase{"EntryWithOnlyALast",
                   [](MemoryFileSystem& fs) { SetEntry(fs, 3, 20, 0, 2); },
                   DamageKind::kEntryNotARange,
                   1,
                   {3, 20, 94}},
        DamageCase{"NegativeFirst",
                   [](MemoryFileSystem& fs) {
                     // Neither entry runs backwards, -1 to 5 and -6 to -6, so a test of first
                     // against last alone would pass them. The sign must be checked too.
                     SetEntry(fs, 3, 15, -1, 5);
                     SetEntry(fs, 3, 16, -6, -6);
                   },
                   DamageKind::kEntryNotARange,
                   2,
                   {3, 15, 94}},
        DamageCase{"ZeroedAddress",
                   [](MemoryFileSystem& fs) {
                     // Clears the address from its zone up to the byte totals, which keep their
                     // values. With only the zone byte cleared the record is harmless, as the
                     // other table shows.
                     for (size_t at = kZoneOffset; at < kBytesSentOffset; ++at) {
                       SetRecordByte(fs, 4, at, 0);
                     }
                   },
                   DamageKind::kZoneZero,
                   1,
                   {3, 15, 94}},
        // Zeroed blocks, as a crash can leave them, are records of zone 0,
        // not records out of order.
        DamageCase{"ZeroedDay",
                   [](MemoryFileSystem& fs) {
                     // Two zeroed records in a row also have equal addresses, which would count as
                     // out of order if they were compared. Only the zone damage may be reported,
                     // once for each record.
                     SetRecord(fs, 4, std::string(27, '\0'));
                     SetRecord(fs, 5, std::string(27, '\0'));
                   },
                   DamageKind::kZoneZero,
                   2,
                   {3, 15, 94}},
        DamageCase{"ZeroExponentWithFraction",
                   [](MemoryFileSystem& fs) { SetRecordByte(fs, 2, kBytesReceivedOffset + 1, 1); },
                   DamageKind::kNotAReal,
                   1,
                   {3, 14, 94}},
        DamageCase{"ZeroExponentBeforeAValue",
                   [](MemoryFileSystem& fs) {
                     // Record 6 is node 5, hence 500 bytes. Its first byte is the exponent; the
                     // fraction bytes behind it stay nonzero, so the value cannot pass for a plain
                     // zero.
                     SetRecordByte(fs, 6, kBytesSentOffset, 0);  // 500 loses its exponent
                   },
                   DamageKind::kNotAReal,
                   1,
                   {3, 16, 94}},
        DamageCase{"RecordsSwapped",
                   [](MemoryFileSystem& fs) {
                     // Record 4 is kept first because the next line overwrites it. The day then
                     // reads node 4 before node 2, one step down, so the count is 1.
                     const std::string first = Record(fs, 4);
                     SetRecord(fs, 4, Record(fs, 5));
                     SetRecord(fs, 5, first);
                   },
                   DamageKind::kOutOfOrder,
                   1,
                   {3, 15, 94}},
        DamageCase{"AddressTwiceInADay",
                   [](MemoryFileSystem& fs) { SetRecord(fs, 2, Record(fs, 1)); },
                   DamageKind::kOutOfOrder,
                   1,
                   {3, 14, 94}},
        DamageCase{
            "ShortIndex",
            [](MemoryFileSystem& fs) { fs.WriteFile(kIndex, fs.Read(kIndex).substr(0, 2975)); },
            DamageKind::kShortIndex,
            1,
            {}},
        DamageCase{"EmptyIndex",
                   [](MemoryFileSystem& fs) { fs.WriteFile(kIndex, ""); },
                   DamageKind::kShortIndex,
                   1,
                   {}},
        DamageCase{"IndexInTwoSpellings",
                   [](MemoryFileSystem& fs) { fs.WriteFile("lmtrk94.idx", fs.Read(kIndex)); },
                   DamageKind::kTwoSpellings,
                   1,
                   {}},
        DamageCase{"DataFileInTwoSpellings",
                   [](MemoryFileSystem& fs) { fs.WriteFile("LMTRK94.DAT", ""); },
                   DamageKind::kTwoSpellings,
                   1,
                   {}},
        DamageCase{"LinkFiguresInTwoSpellings",
                   [](MemoryFileSystem& fs) {
                     // Six link records match the six day records, so the second spelling is the
                     // only thing to report.
                     WriteLinks(fs, 6);
                     fs.WriteFile("lmtrk94.lnk", "");
                   },
                   DamageKind::kTwoSpellings,
                   1,
                   {}},
        // Any record reads as figures; only the header can be damage.
        DamageCase{"LinkFiguresHeaderOfAnotherVersion",
                   [](MemoryFileSystem& fs) {
                     WriteLinks(fs, 6);
                     std::string links = fs.Read("LMTRK94.LNK");
                     // Changes a single header byte and leaves the figures as they were, so the
                     // damage can come only from the header.
                     links[8] = 2;
                     fs.WriteFile("LMTRK94.LNK", links);
                   },
                   DamageKind::kLinkHeader,
                   1,
                   {}},
        DamageCase{"LinkFiguresCutInTheHeader",
                   [](MemoryFileSystem& fs) { fs.WriteFile("LMTRK94.LNK", "LMTRKLN"); },
                   DamageKind::kLinkHeader,
                   1,
                   {}},
        DamageCase{"BothInTwoSpellings",
                   [](MemoryFileSystem& fs) {
                     // The count is of files with two spellings, index and data, in one damage
                     // entry. The added index is empty, yet no short index may be reported beside
                     // it.
                     fs.WriteFile("lmtrk94.idx", "");
                     fs.WriteFile("LMTRK94.DAT", "");
                   },
                   DamageKind::kTwoSpellings,
                   2,
                   {}}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return info.param.name; });

TEST(StoreCheckTest, OverlapNamesTheEarliestPair) {
  MemoryFileSystem fs;
  WriteWholeYear(fs);
  // Two pairs overlap: 12/1 with 3/16 in record 6, and 2/1 with 3/14 in record 1. The later pair
  // is written first, so the date reported must come from the calendar and not from the order of
  // the changes.
  SetEntry(fs, 12, 1, 6, 6);
  SetEntry(fs, 2, 1, 1, 1);
  const YearCheck check = Check(fs);
  ASSERT_EQ(check.damage.size(), 1u);
  EXPECT_EQ(check.damage[0].count, 2);
  EXPECT_EQ(check.damage[0].day, (DateTriple{2, 1, 94}));
  EXPECT_EQ(check.damage[0].otherDay, (DateTriple{3, 14, 94}));
}

TEST(StoreCheckTest, UnreadableYearIsNotReadFurther) {
  MemoryFileSystem fs;
  WriteWholeYear(fs);
  // Five bytes cannot hold the table of days. The size found is reported with the damage, and the
  // day count stays 0 although the data file is intact.
  fs.WriteFile(kIndex, "short");
  const YearCheck check = Check(fs);
  EXPECT_FALSE(check.contentsRead);
  EXPECT_EQ(check.damage.at(0).size, 5u);
  EXPECT_EQ(check.days, 0);
}

TEST(StoreCheckTest, SeveralKindsAreAllReportedInKindOrder) {
  MemoryFileSystem fs;
  WriteWholeYear(fs);
  // The three changes are made in another order than the kinds are expected in: a zeroed record,
  // an entry past the 6 records, and a reversed entry.
  SetRecord(fs, 1, std::string(27, '\0'));
  SetEntry(fs, 3, 16, 6, 7);
  SetEntry(fs, 4, 1, 3, 1);
  const YearCheck check = Check(fs);
  std::vector<DamageKind> kinds;
  for (const Damage& damage : check.damage) kinds.push_back(damage.kind);
  EXPECT_EQ(kinds, (std::vector<DamageKind>{DamageKind::kEntryNotARange, DamageKind::kPastEnd,
                                            DamageKind::kZoneZero}));
  // A record that does not decode counts in no total.
  EXPECT_EQ(check.bytesSent.Value().Truncated(), 1600);
  // Node 1 is stored only in record 1, so nodes 2 to 5 remain. Record 6 still counts its 500 bytes
  // although its day's entry runs past the end: 1700 - 100 = 1600.
  EXPECT_EQ(check.systems, 4);
}

// A change that leaves the year whole, with the counters it must move. The link counters come last
// and default to 0, so cases without a link file leave them out.
struct HarmlessCase {
  const char* name;
  std::function<void(MemoryFileSystem&)> change;
  int days;
  int64_t pastLast;
  int64_t unnamed;
  uint64_t partialBytes;
  uint64_t indexExtraBytes;
  int64_t linkPastData = 0;
  uint64_t linkPartialBytes = 0;
};

class StoreHarmlessTest : public ::testing::TestWithParam<HarmlessCase> {};

// What an interrupted run leaves, and what no reader looks at, is told
// but leaves the store whole.
TEST_P(StoreHarmlessTest, IsToldButWhole) {
  MemoryFileSystem fs;
  WriteWholeYear(fs);
  GetParam().change(fs);
  const YearCheck check = Check(fs);
  // The streamed text is evaluated only when the expectation fails, so at(0) is not reached on the
  // empty list of a whole year.
  EXPECT_TRUE(check.whole()) << static_cast<int>(check.damage.at(0).kind);
  EXPECT_EQ(check.days, GetParam().days);
  EXPECT_EQ(check.recordsPastLast, GetParam().pastLast);
  EXPECT_EQ(check.unnamedRecords, GetParam().unnamed);
  EXPECT_EQ(check.partialBytes, GetParam().partialBytes);
  EXPECT_EQ(check.indexExtraBytes, GetParam().indexExtraBytes);
  EXPECT_EQ(check.linkRecordsPastData, GetParam().linkPastData);
  EXPECT_EQ(check.linkPartialBytes, GetParam().linkPartialBytes);
}

// The bare numbers follow the struct's order: days, records past the last named, unnamed records,
// partial bytes, extra index bytes, then the two link counters. Emptying the entry of 3/15 leaves
// 2 days, and its records 4-5 become unnamed because record 6 is still named after them.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoreHarmlessTest,
    ::testing::Values(
        HarmlessCase{"RecordsAfterTheLastNamed",
                     [](MemoryFileSystem& fs) {
                       fs.WriteFile(kData, fs.Read(kData) + Record(fs, 6) + Record(fs, 6));
                     },
                     3, 2, 0, 0, 0},
        HarmlessCase{"PartialRecordAtTheEnd",
                     [](MemoryFileSystem& fs) {
                       fs.WriteFile(kData, fs.Read(kData) + std::string(10, '\x7f'));
                     },
                     3, 0, 0, 10, 0},
        HarmlessCase{"RecordsBetweenDaysNamedByNone",
                     [](MemoryFileSystem& fs) { SetEntry(fs, 3, 15, 0, 0); }, 2, 0, 2, 0, 0},
        HarmlessCase{"IndexLongerThanItsTable",
                     [](MemoryFileSystem& fs) { fs.WriteFile(kIndex, fs.Read(kIndex) + "12345"); },
                     3, 0, 0, 0, 5},
        // A later run may store an earlier day: ranges need not follow the calendar.
        HarmlessCase{"DaysStoredOutOfCalendarOrder",
                     [](MemoryFileSystem& fs) {
                       // The days now hold record 6, records 4-5 and records 1-3 in calendar
                       // order. They run backwards through the file but share no record and leave
                       // none out.
                       SetEntry(fs, 3, 14, 6, 6);
                       SetEntry(fs, 3, 16, 1, 3);
                     },
                     3, 0, 0, 0, 0},
        HarmlessCase{"DataFileWithoutIndex", [](MemoryFileSystem& fs) { fs.Remove(kIndex); }, 0, 6,
                     0, 0, 0},
        // A log may name zone 0: only an address of zeros is a zeroed record.
        HarmlessCase{"ZoneZeroAsALogNamesIt",
                     [](MemoryFileSystem& fs) { SetRecordByte(fs, 4, kZoneOffset, 0); }, 3, 0, 0, 0,
                     0},
        // Records left past the end are never read, whatever they hold.
        HarmlessCase{"ZeroedRecordsAfterTheLastNamed",
                     [](MemoryFileSystem& fs) {
                       fs.WriteFile(kData, fs.Read(kData) + std::string(3 * 27, '\0'));
                     },
                     3, 3, 0, 0, 0},
        // Measured against the day data file, not against the days named.
        HarmlessCase{"LinkRecordsPastTheDayData",
                     [](MemoryFileSystem& fs) { WriteLinks(fs, 8, "\x0F\x01"); }, 3, 0, 0, 0, 0, 2,
                     2},
        // Days stored before the figures were kept.
        HarmlessCase{"FewerLinkRecordsThanDayData", [](MemoryFileSystem& fs) { WriteLinks(fs, 2); },
                     3, 0, 0, 0, 0},
        HarmlessCase{"LinkFiguresWithHeaderOnly", [](MemoryFileSystem& fs) { WriteLinks(fs, 0); },
                     3, 0, 0, 0, 0}),
    [](const ::testing::TestParamInfo<HarmlessCase>& info) { return info.param.name; });

TEST(StoreCheckTest, IndexWithoutDataFileHoldsNoDay) {
  MemoryFileSystem fs;
  // Loading and saving with no day flushed between writes an index of empty entries and no data
  // file. No entry points into the missing file, so this is not the damage of DataFileMissing.
  StatisticsStore store(fs);
  store.LoadYearIndex(94);
  store.SaveYearIndex(94);
  const YearCheck check = Check(fs);
  EXPECT_TRUE(check.whole());
  EXPECT_EQ(check.days, 0);
  EXPECT_TRUE(check.dataName.empty());
}

TEST(StoreCheckTest, ChangesNothing) {
  MemoryFileSystem fs;
  WriteWholeYear(fs);
  // The year is damaged on purpose, so the check is also held to changing nothing when it finds
  // something to report.
  SetEntry(fs, 3, 16, 6, 9);
  const auto snapshot = [&fs] {
    std::map<std::string, std::string> files;
    for (const std::string& name : fs.Names()) files[name] = fs.Read(name);
    return files;
  };
  const std::map<std::string, std::string> before = snapshot();
  // Taken after the snapshot. Equal lengths afterwards mean the check added no entry to the
  // journal, which comparing contents alone would not show.
  const size_t journal = fs.journal().size();
  Check(fs);
  EXPECT_EQ(snapshot(), before);
  EXPECT_EQ(fs.journal().size(), journal);
}

// Failures that say nothing about the store's contents stop the run as
// everywhere else.
TEST(StoreCheckTest, FileThatCannotBeOpenedStops) {
  for (long open : {1, 2}) {
    MemoryFileSystem base;
    WriteWholeYear(base);
    // Listed through the plain file system, because listing a directory counts as an open too and
    // would use up the armed one. The armed open is then the first or second of the check itself.
    const std::vector<YearFiles> years = ListYearFiles(base);
    FaultInjectingFileSystem fs(base);
    fs.Arm({FileOp::kOpen, open, EACCES});
    try {
      CheckYear(fs, years.at(0));
      ADD_FAILURE() << "open " << open << " did not stop";
    } catch (const FatalIoError& e) {
      EXPECT_EQ(e.number(), EACCES);
    }
  }
}

TEST(StoreFilesTest, GroupsStoreFilesByYear) {
  // Names left out are those with a leading zero (07), three digits, letters for the year, no
  // year, or another ending. Years come out ascending, and the spellings within a year are sorted,
  // so LMTRK94.Dat precedes lmtrk94.dat although it was given later.
  const std::vector<YearFiles> years =
      GroupYearFiles({"LMTRK94.IDX", "lmtrk94.dat", "LMTRK7.Dat", "LMTRK07.IDX", "LMTRK100.IDX",
                      "LMTRK94.IDX.TMP", "LMTRKAB.IDX", "LMTRK0.idx", "LMTRK94.Dat", "MQ.LOG",
                      "LMTRK.LCK", "LMTRK9.TXT", "lmtrk94.lnk", "LMTRK5.LNK"});
  ASSERT_EQ(years.size(), 3u);
  EXPECT_EQ(years[0].year, 0);
  EXPECT_EQ(years[0].indexNames, std::vector<std::string>{"LMTRK0.idx"});
  EXPECT_TRUE(years[0].dataNames.empty());
  EXPECT_EQ(years[1].year, 7);
  EXPECT_TRUE(years[1].indexNames.empty());
  EXPECT_EQ(years[1].dataNames, std::vector<std::string>{"LMTRK7.Dat"});
  EXPECT_EQ(years[2].year, 94);
  EXPECT_EQ(years[2].indexNames, std::vector<std::string>{"LMTRK94.IDX"});
  EXPECT_EQ(years[2].dataNames, (std::vector<std::string>{"LMTRK94.Dat", "lmtrk94.dat"}));
  // A link figures file beside no index or day data file makes no year.
  EXPECT_EQ(years[2].linkNames, std::vector<std::string>{"lmtrk94.lnk"});
}

TEST(StoreFilesTest, UnlistableDirectoryStops) {
  MemoryFileSystem base;
  FaultInjectingFileSystem fs(base);
  // The listing's own open fails. It must throw, since an empty result would look like a directory
  // without a store.
  fs.Arm({FileOp::kOpen, 1, EACCES});
  EXPECT_THROW(ListYearFiles(fs), FatalIoError);
}

}  // namespace
}  // namespace lumatrak
