/*
 * Tests the list of systems kept in address order, with a current element that each find or insert
 * moves. The tests add addresses out of order, then look at the ends, the count, the current
 * element and the walk from head to tail. They also select a system by its address text.
 */
#include "store/system_list.h"

#include <gtest/gtest.h>

#include <vector>

namespace lumatrak {
namespace {

NodeAddress A(uint8_t zone, uint16_t net, uint16_t node, uint16_t point = 0) {
  return {zone, net, node, point};
}

std::vector<NodeAddress> Order(const SystemList& list) {
  std::vector<NodeAddress> order;
  for (const SystemTotals& s : list) order.push_back(s.address);
  return order;
}

TEST(SystemListTest, InsertIntoEmptyList) {
  SystemList list;
  EXPECT_EQ(list.current(), nullptr);
  SystemTotals& e = list.FindOrInsertSystem(A(1, 2, 3));
  EXPECT_EQ(list.count(), 1);
  EXPECT_EQ(list.current(), &e);
  EXPECT_EQ(&list.head(), &e);
  EXPECT_EQ(&list.tail(), &e);
  EXPECT_TRUE(e.bytesSent.IsZero());
  EXPECT_EQ(e.sendSeconds, 0);
}

TEST(SystemListTest, InsertsAtHeadMiddleAndTail) {
  SystemList list;
  list.FindOrInsertSystem(A(1, 5, 5));
  list.FindOrInsertSystem(A(1, 1, 1));  // new head
  EXPECT_EQ(list.head().address, A(1, 1, 1));
  EXPECT_EQ(list.tail().address, A(1, 5, 5));
  list.FindOrInsertSystem(A(2, 1, 1));  // new tail
  EXPECT_EQ(list.tail().address, A(2, 1, 1));
  list.FindOrInsertSystem(A(1, 3, 3));  // between
  EXPECT_EQ(list.head().address, A(1, 1, 1));
  EXPECT_EQ(list.tail().address, A(2, 1, 1));
  EXPECT_EQ(list.current()->address, A(1, 3, 3));
  EXPECT_EQ(Order(list), (std::vector{A(1, 1, 1), A(1, 3, 3), A(1, 5, 5), A(2, 1, 1)}));
  EXPECT_EQ(list.count(), 4);
}

TEST(SystemListTest, FindingExistingKeepsTotals) {
  SystemList list;
  SystemTotals& e = list.FindOrInsertSystem(A(1, 2, 3));
  e.sendSeconds = 9;
  list.FindOrInsertSystem(A(1, 9, 9));
  SystemTotals& again = list.FindOrInsertSystem(A(1, 2, 3));
  // The same object, not just an equal one: a reference handed out earlier must survive inserting
  // another system.
  EXPECT_EQ(&again, &e);
  EXPECT_EQ(again.sendSeconds, 9);
  EXPECT_EQ(list.count(), 2);
  EXPECT_EQ(list.current(), &e);
}

TEST(SystemListTest, SystemAtCountsFromHead) {
  SystemList list;
  for (uint16_t node : {30, 10, 20}) list.FindOrInsertSystem(A(1, 1, node));
  EXPECT_EQ(list.SystemAt(1).address.node, 10);
  // Positions start at 1, and 0 gives the head as well.
  EXPECT_EQ(list.SystemAt(0).address.node, 10);
  EXPECT_EQ(list.SystemAt(2).address.node, 20);
  EXPECT_EQ(&list.SystemAt(list.count()), &list.tail());
}

TEST(SystemListTest, SelectSystemKeepsCurrentOnBadText) {
  SystemList list;
  EXPECT_TRUE(SelectSystem(list, "1:2/3"));
  // Text that does not parse must neither insert a system nor move the current one.
  EXPECT_FALSE(SelectSystem(list, "1:2/3."));
  EXPECT_FALSE(SelectSystem(list, "1:2/.4"));
  EXPECT_EQ(list.count(), 1);
  EXPECT_EQ(list.current()->address, A(1, 2, 3));
  // Leading zeros are read as the same numbers, so this finds 1:2/3 and inserts nothing.
  EXPECT_TRUE(SelectSystem(list, "01:002/0003"));
  EXPECT_EQ(list.count(), 1);
}

TEST(SystemListTest, ClearLeavesNoCurrent) {
  SystemList list;
  list.FindOrInsertSystem(A(1, 2, 3));
  list.Clear();
  EXPECT_EQ(list.count(), 0);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(list.current(), nullptr);
}

TEST(SystemListTest, NoLimitAt32767) {
  SystemList list;
  // The index goes into the net number, which holds up to 65535, so all 40000 addresses differ and
  // none is merged.
  for (int i = 0; i < 40000; ++i) list.FindOrInsertSystem(A(1, static_cast<uint16_t>(i), 1));
  EXPECT_EQ(list.count(), 40000);
}

}  // namespace
}  // namespace lumatrak
