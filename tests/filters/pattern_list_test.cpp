/*
 * Checks the sorted pattern list by itself: where an insert lands, which entry becomes current,
 * access by position, and copying. Patterns go in as plain field values and are read back as text,
 * or by pointer where it matters that current() refers to the list's own stored entry.
 */
#include "filters/pattern_list.h"

#include <gtest/gtest.h>

#include "filters/pattern_text.h"

namespace lumatrak {
namespace {

TEST(PatternListTest, EmptyListHasNoCurrentEntry) {
  PatternList list;
  EXPECT_EQ(list.count(), 0);
  EXPECT_EQ(list.current(), nullptr);
}

TEST(PatternListTest, InsertKeepsAddressOrderAndMakesTheEntryCurrent) {
  PatternList list;
  InsertPattern(list, {1, 100, 5, WILDCARD});
  ASSERT_NE(list.current(), nullptr);
  EXPECT_EQ(PatternText(*list.current()), "1:100/5.*");
  InsertPattern(list, {1, 100, 4, 2});  // new head
  EXPECT_EQ(PatternText(*list.current()), "1:100/4.2");
  InsertPattern(list, {2, WILDCARD, WILDCARD, WILDCARD});  // new tail
  InsertPattern(list, {1, 100, 5, 0});                     // between two entries
  EXPECT_EQ(ListText(list), "1:100/4.2 1:100/5.0 1:100/5.* 2:*/*.*");
  EXPECT_EQ(list.count(), 4);
  // WILDCARD sorts as the number 65000: below 65535.
  InsertPattern(list, {1, 65535, 1, 0});
  EXPECT_EQ(PatternText(PatternAt(list, 4)), "1:65535/1.0");
}

TEST(PatternListTest, EqualPatternAddsNothingButBecomesCurrent) {
  PatternList list;
  InsertPattern(list, {1, 100, 5, WILDCARD});
  InsertPattern(list, {1, 200, 1, WILDCARD});
  InsertPattern(list, {1, 100, 5, WILDCARD});
  EXPECT_EQ(list.count(), 2);
  EXPECT_EQ(PatternText(*list.current()), "1:100/5.*");
  // The pointers are compared to show that current is the stored entry, first in order, and not
  // the pattern passed in.
  EXPECT_EQ(list.current(), &PatternAt(list, 1));
}

TEST(PatternListTest, PatternAtCountsFromOneAndClampsBothEnds) {
  PatternList list;
  // Inserted as 3, 1, 2 and stored as 1, 2, 3, so each node equals its position.
  for (uint16_t node : {3, 1, 2}) InsertPattern(list, {1, 1, node, 0});
  EXPECT_EQ(PatternAt(list, -5).node, 1);
  EXPECT_EQ(PatternAt(list, 0).node, 1);
  EXPECT_EQ(PatternAt(list, 1).node, 1);
  EXPECT_EQ(PatternAt(list, 2).node, 2);
  EXPECT_EQ(PatternAt(list, 3).node, 3);
  EXPECT_EQ(PatternAt(list, 99).node, 3);
}

TEST(PatternListTest, CopyHasItsOwnCurrentEntry) {
  PatternList original;
  InsertPattern(original, {1, 1, 1, 0});
  InsertPattern(original, {1, 1, 2, 0});
  // Makes the first entry current again, so a copy that merely took its last entry would fail.
  InsertPattern(original, {1, 1, 1, 0});
  PatternList copy(original);
  PatternList assigned;
  assigned = original;
  for (const PatternList* list : {&copy, &assigned}) {
    ASSERT_NE(list->current(), nullptr);
    EXPECT_EQ(list->current(), &PatternAt(*list, 1));  // points into the copy, not the original
  }
}

}  // namespace
}  // namespace lumatrak
