#include "run/store_check_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "platform/memory_file_system.h"
#include "store/coding.h"
#include "store/format.h"
#include "store/link_record.h"
#include "store/statistics_store.h"

namespace lumatrak {
namespace {

// Stores one day of `year` with one system per node given; 1000 bytes sent
// and 60 seconds each way per system.
void StoreDay(MemoryFileSystem& fs, const DateTriple& date, std::initializer_list<uint16_t> nodes) {
  StatisticsStore store(fs);
  store.LoadYearIndex(date.year);
  SystemList list;
  for (uint16_t node : nodes) {
    SystemTotals& s = list.FindOrInsertSystem({2, 502, node, 0});
    s.bytesSent = Real6::FromInteger(1000);
    s.sendSeconds = 60;
    s.receiveSeconds = 60;
  }
  store.FlushDay(list, date);
  store.SaveYearIndex(date.year);
}

std::string Check(MemoryFileSystem& fs, bool* whole) {
  std::ostringstream out;
  *whole = CheckStore(fs, out);
  return out.str();
}

TEST(CheckStoreTest, WholeStore) {
  MemoryFileSystem fs;
  StoreDay(fs, {3, 14, 94}, {1, 2});
  StoreDay(fs, {3, 15, 94}, {2});
  StoreDay(fs, {1, 1, 5}, {7});
  // An interrupted run's records, and half of one more.
  fs.WriteFile("LMTRK5.Dat", fs.Read("LMTRK5.Dat") + std::string(27 + 4, '\1'));
  bool whole = false;
  EXPECT_EQ(Check(fs, &whole),
            "1994: 2 days stored, 2 systems, 3 records; sent 3000b in 03:00, received 0b in "
            "03:00\n"
            "2005: 1 day stored, 1 system, 1 record; sent 1000b in 01:00, received 0b in 01:00\n"
            "  harmless: 1 record after the last one named (left by an interrupted run; never "
            "read)\n"
            "  harmless: 4 bytes after the last whole record of LMTRK5.Dat (the next day stored "
            "overwrites them)\n"
            "The store is whole: 2 years checked.\n");
  EXPECT_TRUE(whole);
}

// Damage in one year is told, and the years after it are still checked.
TEST(CheckStoreTest, DamagedYearsAndWholeOnes) {
  MemoryFileSystem fs;
  StoreDay(fs, {3, 14, 94}, {1, 2});
  StoreDay(fs, {3, 15, 94}, {3});
  StoreDay(fs, {3, 16, 94}, {4});
  StoreDay(fs, {6, 1, 95}, {1});
  StoreDay(fs, {7, 1, 96}, {1});
  StoreDay(fs, {1, 1, 97}, {1});
  // 1994: the last day lost with the end of the data file, and a zeroed record.
  std::string data = fs.Read("LMTRK94.Dat");
  data.resize(3 * 27);
  std::fill(data.begin(), data.begin() + 7, '\0');  // the address of record 1
  fs.WriteFile("LMTRK94.Dat", data);
  // 1995: an index cut short; 1996: a second day data file from a DOS disk.
  fs.WriteFile("LMTRK95.IDX", fs.Read("LMTRK95.IDX").substr(0, 100));
  fs.WriteFile("LMTRK96.DAT", "");
  bool whole = true;
  EXPECT_EQ(Check(fs, &whole),
            "1994: 3 days stored, 2 systems, 3 records; sent 2000b in 02:00, received 0b in "
            "02:00\n"
            "  damaged: 1994-03-16 names records 4..4 but LMTRK94.Dat holds 3 records\n"
            "  damaged: record 1 (of 1994-03-14) has the address 0:0/0, a zeroed record\n"
            "1995: cannot be read\n"
            "  damaged: LMTRK95.IDX is 100 bytes long, not 2976: the year is not checked "
            "further\n"
            "1996: cannot be read\n"
            "  damaged: LMTRK96.DAT and LMTRK96.Dat are one file in two spellings: the year is "
            "not checked further\n"
            "1997: 1 day stored, 1 system, 1 record; sent 1000b in 01:00, received 0b in 01:00\n"
            "The store is damaged in 3 of 4 years.\n");
  EXPECT_FALSE(whole);
}

std::string LinkHeader() {
  uint8_t header[kLinkHeaderSize];
  EncodeLinkHeader(header);
  return std::string(reinterpret_cast<const char*>(header), kLinkHeaderSize);
}

// Leftovers and fewer records are told; only a header that does not read
// is damage; a year without the file (an older store) says nothing of it.
TEST(CheckStoreTest, LinkFigures) {
  MemoryFileSystem fs;
  StoreDay(fs, {3, 14, 94}, {1, 2, 3});
  StoreDay(fs, {3, 14, 95}, {1});
  StoreDay(fs, {3, 14, 96}, {1});
  StoreDay(fs, {3, 14, 97}, {1});
  fs.WriteFile("LMTRK94.LNK", LinkHeader() + std::string(4 * kLinkRecordSize + 3, '\0'));
  fs.WriteFile("LMTRK95.LNK", LinkHeader());
  fs.WriteFile("LMTRK96.LNK", "LMTRKLNK\x02");
  bool whole = true;
  EXPECT_EQ(Check(fs, &whole),
            "1994: 1 day stored, 3 systems, 3 records; sent 3000b in 03:00, received 0b in "
            "03:00\n"
            "  harmless: 1 record of LMTRK94.LNK after the last of LMTRK94.Dat (left by an "
            "interrupted run; the next day stored overwrites them)\n"
            "  harmless: 3 bytes after the last whole record of LMTRK94.LNK (the next day stored "
            "overwrites them)\n"
            "1995: 1 day stored, 1 system, 1 record; sent 1000b in 01:00, received 0b in 01:00\n"
            "  link figures: LMTRK95.LNK holds 0 records of 1; the rest are not known\n"
            "1996: 1 day stored, 1 system, 1 record; sent 1000b in 01:00, received 0b in 01:00\n"
            "  damaged: LMTRK96.LNK does not read: the file ends inside its 16-byte header (9 "
            "bytes); reports show its link figures as not known, and a harvest stops until it "
            "is moved away\n"
            "1997: 1 day stored, 1 system, 1 record; sent 1000b in 01:00, received 0b in 01:00\n"
            "The store is damaged in 1 of 4 years.\n");
  EXPECT_FALSE(whole);
}

TEST(CheckStoreTest, EmptyDirectory) {
  MemoryFileSystem fs;
  bool whole = false;
  EXPECT_EQ(Check(fs, &whole), "No statistics files here: nothing to check.\n");
  EXPECT_TRUE(whole);
}

}  // namespace
}  // namespace lumatrak
