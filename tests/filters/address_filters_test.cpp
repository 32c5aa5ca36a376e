/*
 * Checks how one address is compared with a wildcard pattern, and how an exclusive and an ignore
 * list together decide whether a system passes. The filter tests build their lists from the text
 * of a list file line, so parsing and lookup are exercised together, while the random test inserts
 * patterns directly and compares the lookup with a plain scan. The fixture tests start one step
 * earlier, from file names in the settings, and follow them through an in-memory file system into
 * the two lists.
 */
#include "filters/address_filters.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "filters/address_list_file.h"
#include "platform/fault_injection.h"
#include "platform/memory_file_system.h"
#include "store/node_address.h"

namespace lumatrak {
namespace {

// The parse result is dereferenced without a check, so the text must be one that parses as an
// address.
NodeAddress Address(const char* text) { return *ParseNodeAddress(text); }

// Each call starts from an empty list, so a word that leaves out its net has no earlier entry to
// take it from.
PatternList ListOf(const char* line) {
  PatternList list;
  ParseAddressListLine(line, list);
  return list;
}

struct MatchCase {
  const char* address;
  AddressPattern pattern;
  bool matches;
};

TEST(MatchesPatternTest, FieldsAreComparedDownToTheFirstWildcard) {
  // A pattern point of 0 is an exact value, not a wildcard: {1, 100, 5, 0} takes 1:100/5, whose
  // point is 0, but refuses 1:100/5.3.
  const MatchCase cases[] = {
      {"1:100/5", {1, 100, 5, WILDCARD}, true},
      {"1:100/5.3", {1, 100, 5, WILDCARD}, true},
      {"1:200/5", {1, 100, 5, WILDCARD}, false},
      {"2:100/5", {1, 100, 5, WILDCARD}, false},
      {"1:100/5", {1, 100, 5, 0}, true},
      {"1:100/5.3", {1, 100, 5, 0}, false},
      {"1:100/6", {1, 100, WILDCARD, WILDCARD}, true},
      {"1:100/6.9", {1, 100, WILDCARD, 5}, true},  // the node WILDCARD decides
      {"1:999/6.9", {1, WILDCARD, WILDCARD, WILDCARD}, true},
      {"2:999/6.9", {1, WILDCARD, WILDCARD, WILDCARD}, false},
      {"1:65535/65535.65535", {1, 65535, 65535, 65535}, true},
  };
  for (const MatchCase& c : cases) {
    EXPECT_EQ(MatchesPattern(Address(c.address), c.pattern), c.matches) << c.address;
  }
}

TEST(PassesAddressFiltersTest, EmptyListsPassEverySystem) {
  const AddressFilters filters;
  EXPECT_TRUE(PassesAddressFilters(Address("1:2/3"), filters));
  EXPECT_TRUE(PassesAddressFilters(Address("255:65535/65535.65535"), filters));
}

TEST(PassesAddressFiltersTest, ExclusiveListLimitsAndIgnoreListDrops) {
  AddressFilters filters;
  filters.exclusiveList = ListOf("1:100/ALL 2:ALL");
  filters.ignoreList = ListOf("1:100/5 2:300/1.2");
  EXPECT_TRUE(PassesAddressFilters(Address("1:100/6"), filters));
  EXPECT_TRUE(PassesAddressFilters(Address("2:7/7.7"), filters));
  // The ignore entry 2:300/1.2 names a single point, so its neighbour 1.3 still passes through
  // 2:ALL.
  EXPECT_TRUE(PassesAddressFilters(Address("2:300/1.3"), filters));
  EXPECT_FALSE(PassesAddressFilters(Address("1:101/6"), filters));    // not in the exclusive list
  EXPECT_FALSE(PassesAddressFilters(Address("1:100/5.1"), filters));  // in both: dropped
  EXPECT_FALSE(PassesAddressFilters(Address("2:300/1.2"), filters));
}

TEST(PassesAddressFiltersTest, ExclusiveListOfRejectedWordsRestrictsNothing) {
  AddressFilters filters;
  // No word here makes an entry: 5 has no net to take, x is no number, 1:100/ lacks its node, and
  // ALL cannot stand before a slash. The list stays empty and so limits nothing, which is why
  // 3:1/1 passes.
  filters.exclusiveList = ListOf("5 x 1:100/ 2:ALL/5");
  filters.ignoreList = ListOf("1:100/5");
  EXPECT_EQ(filters.exclusiveList.count(), 0);
  EXPECT_TRUE(PassesAddressFilters(Address("3:1/1"), filters));
  EXPECT_FALSE(PassesAddressFilters(Address("1:100/5"), filters));
}

// The lookups must agree with trying every entry, including on the values
// next to and equal to WILDCARD, where a faulty range lookup goes wrong.
TEST(PassesAddressFiltersTest, LookupAgreesWithTryingEveryEntry) {
  const uint16_t values[] = {0, 1, 2, 64999, WILDCARD, 65001, 65535};
  // The fixed seed gives the same sequence on every run, so a failing round can be repeated.
  std::mt19937 random(12345);
  const auto pick = [&] { return values[random() % std::size(values)]; };
  for (int round = 0; round < 300; ++round) {
    PatternList list;
    const int entries = static_cast<int>(random() % 8);
    for (int i = 0; i < entries; ++i) {
      AddressPattern p{static_cast<uint8_t>(random() % 2), pick(), pick(), pick()};
      if (p.net == WILDCARD) p.node = p.point = WILDCARD;
      InsertPattern(list, p);
    }
    for (int probe = 0; probe < 40; ++probe) {
      const NodeAddress a{static_cast<uint8_t>(random() % 2), pick(), pick(), pick()};
      bool linear = false;
      for (const AddressPattern& p : list) linear = linear || MatchesPattern(a, p);
      ASSERT_EQ(MatchesAnyPattern(a, list), linear) << FormatNodeAddress(a);
    }
  }
}

class LoadAddressFiltersTest : public ::testing::Test {
 protected:
  MemoryFileSystem fs_;
  Settings settings_;
  AddressFilters filters_;
};

TEST_F(LoadAddressFiltersTest, NoneLoadsNothing) {
  // A readable file named NONE exists, so trying to load it would show up both as an open and as
  // an entry.
  fs_.WriteFile("NONE", "1:1/1\r\n");
  FaultInjectingFileSystem counting(fs_);
  LoadAddressFilters(counting, settings_, filters_);
  EXPECT_EQ(counting.Calls(FileOp::kOpen), 0);
  EXPECT_EQ(filters_.exclusiveList.count(), 0);
  EXPECT_EQ(filters_.ignoreList.count(), 0);
}

TEST_F(LoadAddressFiltersTest, EachListFromItsOwnFile) {
  fs_.WriteFile("X.LST", "1:100/ALL\r\n");
  fs_.WriteFile("I.LST", "1:100/5\r\n");
  settings_.exclusiveListFile = "X.LST";
  settings_.ignoreListFile = "I.LST";
  LoadAddressFilters(fs_, settings_, filters_);
  EXPECT_EQ(filters_.exclusiveList.count(), 1);
  EXPECT_EQ(filters_.ignoreList.count(), 1);
  EXPECT_TRUE(PassesAddressFilters(Address("1:100/6"), filters_));
  EXPECT_FALSE(PassesAddressFilters(Address("1:100/5"), filters_));
  EXPECT_FALSE(PassesAddressFilters(Address("1:101/6"), filters_));
}

TEST_F(LoadAddressFiltersTest, ExclusiveListIsLoadedFirst) {
  fs_.WriteFile("X.LST", "1:100/ALL\r\n");
  fs_.WriteFile("I.LST", "1:100/5\r\n");
  settings_.exclusiveListFile = "X.LST";
  settings_.ignoreListFile = "I.LST";
  FaultInjectingFileSystem faults(fs_);
  // Failing just the first open makes the order visible: the list left empty is the one opened
  // first, and loading still goes on to the other.
  faults.Arm({FileOp::kOpen, 1, ENOENT});  // the first list opened is missing
  LoadAddressFilters(faults, settings_, filters_);
  EXPECT_EQ(filters_.exclusiveList.count(), 0);
  EXPECT_EQ(filters_.ignoreList.count(), 1);
}

TEST_F(LoadAddressFiltersTest, OnlyExactNoneTurnsAListOff) {
  // The trailing blank makes this an ordinary file name, so the file is opened and its one entry
  // loaded.
  fs_.WriteFile("NONE ", "1:1/1\r\n");
  settings_.ignoreListFile = "NONE ";
  LoadAddressFilters(fs_, settings_, filters_);
  EXPECT_EQ(filters_.ignoreList.count(), 1);
}

}  // namespace
}  // namespace lumatrak
