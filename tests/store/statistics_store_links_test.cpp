#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "platform/fatal_io_error.h"
#include "platform/fault_injection.h"
#include "platform/memory_file_system.h"
#include "platform/posix_file_system.h"
#include "store/day_record.h"
#include "store/format.h"
#include "store/link_record.h"
#include "store/statistics_store.h"
#include "store/stored_link_reader.h"
#include "support/temp_dir.h"

namespace lumatrak {
namespace {

constexpr char kLinks[] = "LMTRK94.LNK";

DayRecord Record(uint16_t node) {
  DayRecord record;
  record.address = {1, 2, node, 0};
  record.sendSeconds = node;
  return record;
}

// Figures that tell records apart: the node in contacts and files sent.
LinkFigures Figures(uint16_t node) {
  LinkFigures f;
  f.known = LinkFigures::kContacts | LinkFigures::kFiles;
  f.contacts = node;
  f.filesSent = node;
  return f;
}

// Figures of every group, as a log that tells sessions gives them.
LinkFigures AllFigures(uint16_t node) {
  LinkFigures f = Figures(node);
  f.known = LinkFigures::kAll;
  f.sessionsInOk = node;
  f.secondsOnline = node;
  return f;
}

// The layout of a file made for those figures: they need no more.
const LinkLayout kNarrow(LinkFigures::kContacts | LinkFigures::kFiles);

std::string Encoded(const LinkFigures& figures, const LinkLayout& layout = kNarrow) {
  uint8_t bytes[kLinkRecordSize];
  EncodeLinkRecord(figures, bytes, layout);
  return std::string(reinterpret_cast<const char*>(bytes), layout.recordSize());
}

std::string Header(const LinkLayout& layout = kNarrow) {
  uint8_t bytes[kLinkHeaderSize];
  EncodeLinkHeader(bytes, layout);
  return std::string(reinterpret_cast<const char*>(bytes), kLinkHeaderSize);
}

const std::string kNotKnown(kNarrow.recordSize(), '\0');

class StoreLinksTest : public ::testing::Test {
 protected:
  // Stores a day with one record per node, with figures or without.
  void Flush(StatisticsStore& store, uint16_t day, std::vector<uint16_t> nodes, bool figures) {
    std::vector<DayRecord> records;
    std::vector<LinkFigures> links;
    for (uint16_t node : nodes) {
      records.push_back(Record(node));
      links.push_back(Figures(node));
    }
    if (figures) {
      store.FlushDay(records, links, {1, day, 94});
    } else {
      store.FlushDay(records, {1, day, 94});
    }
  }

  // The figures file's records, each as its bytes.
  std::vector<std::string> LinkRecords(const LinkLayout& layout = kNarrow) const {
    const std::string file = fs_.Read(kLinks);
    EXPECT_EQ(file.substr(0, kLinkHeaderSize), Header(layout));
    std::vector<std::string> records;
    for (size_t at = kLinkHeaderSize; at < file.size(); at += layout.recordSize()) {
      records.push_back(file.substr(at, layout.recordSize()));
    }
    return records;
  }

  MemoryFileSystem fs_;
};

TEST_F(StoreLinksTest, FiguresSitAtTheirRecordsNumbers) {
  StatisticsStore store(fs_);
  store.LoadYearIndex(94);
  Flush(store, 1, {3, 5}, true);
  Flush(store, 2, {}, true);
  Flush(store, 3, {7}, true);
  store.SaveYearIndex(94);
  EXPECT_EQ(store.index().At(1, 3), (IndexEntry{3, 3}));
  EXPECT_EQ(LinkRecords(), (std::vector<std::string>{Encoded(Figures(3)), Encoded(Figures(5)),
                                                     Encoded(Figures(7))}));
}

// Figures are gathered and written in bulk: those of a day before an index
// is taken over, and those of a day larger than one write, still land at
// their records' numbers.
TEST_F(StoreLinksTest, GatheredFiguresReachTheFileInOrder) {
  StatisticsStore store(fs_);
  store.LoadYearIndex(94);
  Flush(store, 1, {3, 5}, true);
  const YearIndex held = store.index();
  store.HoldYearIndex(held);
  std::vector<uint16_t> busy;
  for (uint16_t node = 10; node < 1600; ++node) busy.push_back(node);
  Flush(store, 2, busy, true);
  Flush(store, 3, {7}, true);
  store.SaveYearIndex(94);
  std::vector<std::string> expected = {Encoded(Figures(3)), Encoded(Figures(5))};
  for (uint16_t node : busy) expected.push_back(Encoded(Figures(node)));
  expected.push_back(Encoded(Figures(7)));
  EXPECT_EQ(LinkRecords(), expected);
}

TEST_F(StoreLinksTest, DaysWithoutFiguresMakeNoFile) {
  StatisticsStore store(fs_);
  store.LoadYearIndex(94);
  Flush(store, 1, {3}, false);
  Flush(store, 2, {}, true);  // an empty day writes nothing at all
  store.SaveYearIndex(94);
  EXPECT_FALSE(fs_.Exists(kLinks));
}

// A store from before the figures were kept, harvested on: its records and
// index stay as they were, and its days read as not known.
TEST_F(StoreLinksTest, OldStoreExtendedWithFigures) {
  {
    StatisticsStore old(fs_);
    old.LoadYearIndex(94);
    Flush(old, 1, {1, 2}, false);
    old.SaveYearIndex(94);
  }
  const std::string oldData = fs_.Read("LMTRK94.Dat");
  StatisticsStore store(fs_);
  ASSERT_TRUE(store.LoadYearIndex(94));
  Flush(store, 2, {4}, true);
  Flush(store, 3, {5}, false);  // a gap the next day's figures pad
  Flush(store, 4, {6}, true);
  store.SaveYearIndex(94);

  EXPECT_EQ(fs_.Read("LMTRK94.Dat").substr(0, oldData.size()), oldData);
  EXPECT_EQ(store.index().At(1, 1), (IndexEntry{1, 2}));
  EXPECT_EQ(LinkRecords(), (std::vector<std::string>{kNotKnown, kNotKnown, Encoded(Figures(4)),
                                                     kNotKnown, Encoded(Figures(6))}));

  std::vector<std::string> warnings;
  StoredLinkReader reader(fs_, [&](const std::string& line) { warnings.push_back(line); });
  reader.BeginYear(94);
  LinkFigures read[5];
  reader.Read(1, 5, read);
  EXPECT_EQ(read[0], LinkFigures{});
  EXPECT_EQ(read[2], Figures(4));
  EXPECT_EQ(read[3], LinkFigures{});
  EXPECT_EQ(read[4], Figures(6));
  EXPECT_TRUE(warnings.empty());
}

// An interrupted run can leave figures past the day data's end, or a cut
// record; the next run writes its days' figures over them in place.
TEST_F(StoreLinksTest, LeftoversOfAnInterruptedRunAreOverwritten) {
  const std::string stale(kNarrow.recordSize(), '\x0F');
  const struct {
    const char* what;
    std::string links;  // after the header
    std::vector<std::string> expected;
  } cases[] = {
      {"longer",
       stale + stale + stale + stale,
       {stale, Encoded(Figures(8)), Encoded(Figures(9)), stale}},
      {"cut record", stale + "\x0F\x01", {stale, Encoded(Figures(8)), Encoded(Figures(9))}},
      {"cut record, a gap",
       std::string(3, '\x0F'),
       {kNotKnown, Encoded(Figures(8)), Encoded(Figures(9))}},
  };
  for (const auto& c : cases) {
    fs_ = MemoryFileSystem();
    {
      StatisticsStore old(fs_);
      old.LoadYearIndex(94);
      Flush(old, 1, {1}, false);
      old.SaveYearIndex(94);
    }
    fs_.WriteFile(kLinks, Header() + c.links);
    StatisticsStore store(fs_);
    store.LoadYearIndex(94);
    Flush(store, 2, {8, 9}, true);
    store.SaveYearIndex(94);
    EXPECT_EQ(LinkRecords(), c.expected) << c.what;
  }
}

TEST_F(StoreLinksTest, DamagedHeaderStopsBeforeAnythingIsWritten) {
  std::string badVersion = Header();
  badVersion[8] = 3;
  const std::string cases[] = {"", Header().substr(0, 15), "LMTRKLNX" + Header().substr(8),
                               badVersion};
  for (const std::string& links : cases) {
    fs_ = MemoryFileSystem();
    {
      StatisticsStore old(fs_);
      old.LoadYearIndex(94);
      Flush(old, 1, {1}, false);
      old.SaveYearIndex(94);
    }
    const std::string data = fs_.Read("LMTRK94.Dat");
    fs_.WriteFile(kLinks, links);
    StatisticsStore store(fs_);
    store.LoadYearIndex(94);
    try {
      Flush(store, 2, {8}, true);
      ADD_FAILURE() << "no stop for " << links.size() << " bytes";
    } catch (const FatalIoError& e) {
      EXPECT_EQ(e.number(), kExitShortDayData);
      EXPECT_EQ(e.file(), kLinks);
    }
    EXPECT_EQ(fs_.Read("LMTRK94.Dat"), data);
    EXPECT_EQ(fs_.Read(kLinks), links);
    EXPECT_FALSE(store.changed());
  }
}

// No saved index may name a day whose figures are not on the disk.
TEST_F(StoreLinksTest, FiguresAreSyncedBeforeTheIndexIsReplaced) {
  FaultInjectingFileSystem watched(fs_);
  StatisticsStore store(watched);
  store.LoadYearIndex(94);
  Flush(store, 1, {1}, true);
  store.SaveYearIndex(94);
  const std::string firstIndex = fs_.Read("LMTRK94.IDX");
  Flush(store, 2, {2}, true);
  bool synced = false;
  watched.ArmPause({FileOp::kSync, 1, kLinks}, [&] {
    synced = true;
    EXPECT_EQ(fs_.Read("LMTRK94.IDX"), firstIndex);
  });
  store.SaveYearIndex(94);
  EXPECT_TRUE(synced);
  EXPECT_NE(fs_.Read("LMTRK94.IDX"), firstIndex);
}

// A new file's name is on the disk before the first index naming its records.
TEST_F(StoreLinksTest, NewFilesEntryIsSyncedBeforeTheIndexIsReplaced) {
  StatisticsStore store(fs_);
  store.LoadYearIndex(94);
  Flush(store, 1, {1}, true);
  store.SaveYearIndex(94);
  const std::vector<std::string>& journal = fs_.journal();
  const auto at = [&](const std::string& entry) {
    return std::find(journal.begin(), journal.end(), entry) - journal.begin();
  };
  const auto indexRenamed = at("rename LMTRK94.IDX.TMP LMTRK94.IDX");
  ASSERT_LT(indexRenamed, static_cast<long>(journal.size()));
  // One directory sync serves the day data file and the figures file.
  const auto linksRenamed = at("rename LMTRK94.LNK.TMP LMTRK94.LNK");
  const auto synced =
      std::find_if(journal.begin() + linksRenamed, journal.end(),
                   [](const std::string& entry) { return entry.starts_with("sync directory"); }) -
      journal.begin();
  EXPECT_LT(at("create LMTRK94.Dat"), linksRenamed);
  EXPECT_LT(synced, indexRenamed);
}

// The file is made whole under a temporary name: a fault while creating it
// leaves no file, or a whole header, and the next run goes on.
TEST_F(StoreLinksTest, InterruptedCreationLeavesNoCutHeader) {
  for (FileOp op : {FileOp::kCreate, FileOp::kWrite, FileOp::kSync, FileOp::kRename}) {
    fs_ = MemoryFileSystem();
    FaultInjectingFileSystem faulty(fs_);
    StatisticsStore store(faulty);
    store.LoadYearIndex(94);
    Flush(store, 1, {1}, false);
    faulty.Arm({op, faulty.Calls(op) + 1, EIO});
    EXPECT_THROW(Flush(store, 2, {2}, true), FatalIoError) << FileOpName(op);
    EXPECT_FALSE(fs_.Exists(kLinks)) << FileOpName(op);
    EXPECT_FALSE(fs_.Exists(std::string(kLinks) + ".TMP")) << FileOpName(op);

    // The first run saved no index: its day data record is named by none.
    StatisticsStore again(fs_);
    again.LoadYearIndex(94);
    Flush(again, 1, {1}, true);
    again.SaveYearIndex(94);
    EXPECT_EQ(LinkRecords(), (std::vector<std::string>{kNotKnown, Encoded(Figures(1))}))
        << FileOpName(op);
  }
}

// A day that tells more than the file carries (a log of another kind in
// the same year) has the file rewritten in a layout that carries it: the
// earlier records keep their figures, pending ones included.
TEST_F(StoreLinksTest, FiguresOfMoreGroupsWidenTheFile) {
  const LinkLayout wide;
  for (const bool saved : {true, false}) {
    fs_ = MemoryFileSystem();
    StatisticsStore store(fs_);
    store.LoadYearIndex(94);
    Flush(store, 1, {3, 5}, true);
    if (saved) store.SaveYearIndex(94);
    store.FlushDay({Record(7)}, {AllFigures(7)}, {1, 2, 94});
    Flush(store, 3, {9}, true);
    store.SaveYearIndex(94);
    EXPECT_EQ(LinkRecords(wide),
              (std::vector<std::string>{Encoded(Figures(3), wide), Encoded(Figures(5), wide),
                                        Encoded(AllFigures(7), wide), Encoded(Figures(9), wide)}))
        << saved;
    EXPECT_FALSE(fs_.Exists(std::string(kLinks) + ".TMP"));
  }
}

// A file of every group, as the first versions made it for any log, is
// appended to in its own layout: the narrow one is only for new files.
TEST_F(StoreLinksTest, AFileOfEveryGroupKeepsItsLayout) {
  const LinkLayout wide;
  {
    StatisticsStore old(fs_);
    old.LoadYearIndex(94);
    Flush(old, 1, {1}, false);
    old.SaveYearIndex(94);
  }
  fs_.WriteFile(kLinks, Header(wide) + Encoded(AllFigures(1), wide));
  StatisticsStore store(fs_);
  store.LoadYearIndex(94);
  Flush(store, 2, {3}, true);
  store.SaveYearIndex(94);
  EXPECT_EQ(LinkRecords(wide),
            (std::vector<std::string>{Encoded(AllFigures(1), wide), Encoded(Figures(3), wide)}));
}

// Bits no group stands for are not carried: the header names only known
// groups, so the file reads back.
TEST_F(StoreLinksTest, UnknownBitsMakeNoUnreadableHeader) {
  LinkFigures odd = Figures(3);
  odd.known |= 0xF0;
  StatisticsStore store(fs_);
  store.LoadYearIndex(94);
  store.FlushDay({Record(3)}, {odd}, {1, 1, 94});
  store.SaveYearIndex(94);
  EXPECT_EQ(fs_.Read(kLinks).substr(0, kLinkHeaderSize), Header());
  StoredLinkReader reader(fs_, [](const std::string& line) { ADD_FAILURE() << line; });
  reader.BeginYear(94);
  LinkFigures read;
  reader.Read(1, 1, &read);
  EXPECT_EQ(read, Figures(3));
}

// The wider file is made whole under a temporary name: a fault leaves the
// narrow one as it was, and the next run widens it.
TEST_F(StoreLinksTest, InterruptedWideningLeavesTheFileAsItWas) {
  const LinkLayout wide;
  for (FileOp op : {FileOp::kCreate, FileOp::kWrite, FileOp::kSync, FileOp::kRename}) {
    fs_ = MemoryFileSystem();
    {
      StatisticsStore first(fs_);
      first.LoadYearIndex(94);
      Flush(first, 1, {3, 5}, true);
      first.SaveYearIndex(94);
    }
    const std::string narrow = fs_.Read(kLinks);
    FaultInjectingFileSystem faulty(fs_);
    StatisticsStore store(faulty);
    store.LoadYearIndex(94);
    faulty.Arm({op, faulty.Calls(op) + 1, EIO});
    EXPECT_THROW(store.FlushDay({Record(7)}, {AllFigures(7)}, {1, 2, 94}), FatalIoError)
        << FileOpName(op);
    EXPECT_EQ(fs_.Read(kLinks), narrow) << FileOpName(op);
    EXPECT_FALSE(fs_.Exists(std::string(kLinks) + ".TMP")) << FileOpName(op);

    StatisticsStore again(fs_);
    again.LoadYearIndex(94);
    again.FlushDay({Record(7)}, {AllFigures(7)}, {1, 2, 94});
    again.SaveYearIndex(94);
    EXPECT_EQ(LinkRecords(wide),
              (std::vector<std::string>{Encoded(Figures(3), wide), Encoded(Figures(5), wide),
                                        Encoded(AllFigures(7), wide)}))
        << FileOpName(op);
  }
}

TEST_F(StoreLinksTest, FiguresMustMatchTheRecords) {
  StatisticsStore store(fs_);
  store.LoadYearIndex(94);
  EXPECT_THROW(store.FlushDay({Record(1)}, {}, {1, 1, 94}), std::invalid_argument);
  EXPECT_THROW(store.FlushDay({Record(1)}, {Figures(1)}, {13, 1, 94}), std::out_of_range);
  EXPECT_TRUE(fs_.Names().empty());
}

TEST_F(StoreLinksTest, TwoSpellingsStopTheRun) {
  fs_.WriteFile("LMTRK94.LNK", Header());
  fs_.WriteFile("lmtrk94.lnk", Header());
  StatisticsStore store(fs_);
  try {
    store.LoadYearIndex(94);
    ADD_FAILURE() << "no stop";
  } catch (const FatalIoError& e) {
    EXPECT_EQ(e.number(), kExitAmbiguousStoreFile);
  }
}

// On a real disk: the file made under a temporary name and renamed, in the
// harvest's spelling, read back in the report's.
TEST(StoreLinksDiskTest, WrittenAndReadBack) {
  testing::TempDir dir;
  testing::ScopedChdir chdir(dir.path());
  PosixFileSystem fs;
  StatisticsStore store(fs);
  store.LoadYearIndex(94);
  store.FlushDay({Record(1), Record(2)}, {Figures(1), Figures(2)}, {5, 5, 94});
  store.SaveYearIndex(94);
  EXPECT_TRUE(testing::FileExists("LMTRK94.LNK"));
  EXPECT_FALSE(testing::FileExists("LMTRK94.LNK.TMP"));
  EXPECT_EQ(testing::ReadWholeFile("LMTRK94.LNK").size(),
            kLinkHeaderSize + 2 * kNarrow.recordSize());
  StoredLinkReader reader(fs, [](const std::string& line) { ADD_FAILURE() << line; });
  reader.BeginYear(94);
  LinkFigures read[2];
  reader.Read(1, 2, read);
  EXPECT_EQ(read[1], Figures(2));
}

}  // namespace
}  // namespace lumatrak
