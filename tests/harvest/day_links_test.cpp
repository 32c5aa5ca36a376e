// A day's session figures joined to its records: the records keep their
// order and traffic, a system with sessions and no traffic gets a zero
// record at its place, and every figure knows the day's groups.
#include "harvest/day_links.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace lumatrak {
namespace {

// In address order these run kA, kB, kBPoint, kC. kBPoint differs from kB in its point alone, so
// it has to sort right after its node and still count as a system of its own.
constexpr NodeAddress kA{1, 1, 1, 0};
constexpr NodeAddress kB{1, 1, 2, 0};
constexpr NodeAddress kBPoint{1, 1, 2, 5};
constexpr NodeAddress kC{2, 1, 1, 0};

// The send seconds double as a tag that shows in the result which record went where; the other
// fields keep their defaults.
DayRecord Record(NodeAddress address, int32_t sendSeconds) {
  DayRecord record;
  record.address = address;
  record.sendSeconds = sendSeconds;
  return record;
}

LinkFigures Files(uint32_t sent) {
  LinkFigures f;
  f.filesSent = sent;
  return f;
}

// Sets a field that Files leaves alone, so a joined row shows both sources: kB with Files(2) and
// Unanswered(4) gives 2 files and 4 calls.
LinkFigures Unanswered(uint32_t calls) {
  LinkFigures f;
  f.callsUnanswered = calls;
  return f;
}

// One record with its figures. The seconds come from one vector and the files from the other, and
// each record starts with both equal, so a record parted from its figures by the merge shows up as
// unequal numbers.
struct Row {
  NodeAddress address;
  int32_t sendSeconds;
  uint32_t filesSent;
  uint32_t callsUnanswered;
  friend bool operator==(const Row&, const Row&) = default;
};

// Found by GoogleTest through the argument's namespace. The zone goes through int because a
// one-byte integer would be streamed as a character.
void PrintTo(const Row& r, std::ostream* os) {
  *os << int{r.address.zone} << ":" << r.address.net << "/" << r.address.node << "."
      << r.address.point << " " << r.sendSeconds << "s " << r.filesSent << "f " << r.callsUnanswered
      << "u";
}

TEST(DayLinksTest, SessionsJoinTheRecordsInAddressOrder) {
  const struct {
    const char* what;
    std::vector<DayRecord> records;  // with Files(sendSeconds) each
    std::map<NodeAddress, LinkFigures> sessions;
    std::vector<Row> expected;
  } cases[] = {
      {"no sessions: the records as they were",
       {Record(kA, 1), Record(kC, 3)},
       {},
       {{kA, 1, 1, 0}, {kC, 3, 3, 0}}},
      {"a system with traffic adds its sessions",
       {Record(kA, 1), Record(kB, 2)},
       {{kB, Unanswered(4)}},
       {{kA, 1, 1, 0}, {kB, 2, 2, 4}}},
      {"systems without traffic before, between and after the records",
       {Record(kB, 2)},
       {{kA, Unanswered(1)}, {kBPoint, Unanswered(2)}, {kC, Unanswered(3)}},
       {{kA, 0, 0, 1}, {kB, 2, 2, 0}, {kBPoint, 0, 0, 2}, {kC, 0, 0, 3}}},
      {"systems with and without traffic interleaved, each record moved once",
       {Record(kA, 1), Record(kB, 2), Record(kC, 3)},
       {{kA, Unanswered(1)}, {kBPoint, Unanswered(2)}, {kC, Unanswered(3)}},
       {{kA, 1, 1, 1}, {kB, 2, 2, 0}, {kBPoint, 0, 0, 2}, {kC, 3, 3, 3}}},
      {"a day of sessions only",
       {},
       {{kC, Unanswered(1)}, {kA, Unanswered(2)}},
       {{kA, 0, 0, 2}, {kC, 0, 0, 1}}},
  };
  for (const auto& c : cases) {
    std::vector<DayRecord> records = c.records;
    std::vector<LinkFigures> figures;
    // The figures run parallel to the records: the entry at an index belongs to the record at that
    // index, and the merge has to keep it so while it inserts into both.
    for (const DayRecord& r : records)
      figures.push_back(Files(static_cast<uint32_t>(r.sendSeconds)));
    DayLinks links;
    links.known = LinkFigures::kAll;
    // The map gives its sessions in address order, whatever order a case lists them in.
    for (const auto& [address, f] : c.sessions) links.Of(address) = f;
    MergeDayLinks(records, figures, links);
    // Fatal on purpose, as the loop below indexes both vectors by the size of one.
    ASSERT_EQ(records.size(), figures.size()) << c.what;
    std::vector<Row> rows;
    for (size_t i = 0; i < records.size(); ++i) {
      rows.push_back({records[i].address, records[i].sendSeconds, figures[i].filesSent,
                      figures[i].callsUnanswered});
      // Expected of every row, even of a system without sessions: what is known belongs to the
      // day, so its zero unanswered calls are a known zero.
      EXPECT_EQ(figures[i].known, LinkFigures::kAll) << c.what;
    }
    EXPECT_EQ(rows, c.expected) << c.what;
  }
}

// The groups are bits of a mask joined with "|". No session is added here, and the one record's
// figures still take over the day's mask.
TEST(DayLinksTest, FiguresKnowOnlyTheGroupsTheLogTells) {
  std::vector<DayRecord> records = {Record(kA, 1)};
  std::vector<LinkFigures> figures = {Files(1)};
  DayLinks links;
  links.known = LinkFigures::kContacts | LinkFigures::kFiles;
  MergeDayLinks(records, figures, links);
  EXPECT_TRUE(figures[0].Knows(LinkFigures::kFiles));
  EXPECT_FALSE(figures[0].Knows(LinkFigures::kSessions));
  EXPECT_FALSE(figures[0].Knows(LinkFigures::kOnline));
}

}  // namespace
}  // namespace lumatrak
