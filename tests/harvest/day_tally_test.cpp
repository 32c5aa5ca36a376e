// The day's systems against a sorted map: days of random selections, many
// enough to grow the table past its first size and to collide in it, each
// day's records in address order, and nothing left over after a day.
#include "harvest/day_tally.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

namespace lumatrak {
namespace {

TEST(DayTallyTest, RecordsComeInAddressOrderWithTheirTotals) {
  uint64_t state = 99;
  auto next = [&state](uint64_t n) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    return (state >> 33) % n;
  };
  DayTally tally;
  for (int day = 0; day < 40; ++day) {
    EXPECT_EQ(tally.current(), nullptr);
    std::map<NodeAddress, int64_t> model;
    // Some days small, some with thousands of systems; addresses that differ
    // only in one field, so keys crowd together.
    const uint64_t systems = day % 5 == 0 ? 3000 : 1 + next(60);
    for (uint64_t i = 0; i < systems * 3; ++i) {
      const NodeAddress address{static_cast<uint8_t>(next(3)), static_cast<uint16_t>(next(4)),
                                static_cast<uint16_t>(next(systems)),
                                static_cast<uint16_t>(next(4) == 0 ? next(3) : 0)};
      SystemTally& system = tally.Select(address);
      ASSERT_EQ(tally.current(), &system);
      ASSERT_EQ(system.address, address);
      system.sendSeconds += 1;
      ++model[address];
    }
    const std::vector<DayRecord> records = tally.Records();
    ASSERT_EQ(records.size(), model.size());
    ASSERT_EQ(tally.count(), model.size());
    auto expected = model.begin();
    for (const DayRecord& record : records) {
      ASSERT_EQ(record.address, expected->first);
      ASSERT_EQ(record.sendSeconds, expected->second);
      ++expected;
    }
    tally.Clear();
    EXPECT_TRUE(tally.empty());
  }
}

}  // namespace
}  // namespace lumatrak
