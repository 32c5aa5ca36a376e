/*
 * Checks the text form of a node address in both directions, and its ordering. The form is four
 * numbers written a:b/c.d: a missing fourth number reads as 0, and a fourth of 0 is left out when
 * formatting.
 */
#include "store/node_address.h"

#include <gtest/gtest.h>

namespace lumatrak {
namespace {

TEST(ParseNodeAddressTest, Reads) {
  struct Case {
    const char* text;
    NodeAddress address;
  };
  // Leading zeros are accepted; the first number goes up to 255, the others up to 65535.
  const Case cases[] = {
      {"2:502/104", {2, 502, 104, 0}}, {"1:2/3.4", {1, 2, 3, 4}},
      {"01:002/0003", {1, 2, 3, 0}},   {"255:65535/65535.65535", {255, 65535, 65535, 65535}},
      {"0:0/0", {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const auto parsed = ParseNodeAddress(c.text);
    ASSERT_TRUE(parsed) << c.text;
    EXPECT_EQ(*parsed, c.address) << c.text;
  }
}

TEST(ParseNodeAddressTest, Rejects) {
  for (const char* text :
       {"1:2",       "1/2",         ":2/3",    "1:/3",     "1:2/",   "1:2/3.",         "1:2/.4",
        "1:2/3.4.5", "1:2:3/4",     "1:2/3:4", "12:34:56", "",       "256:1/1",        "1:65536/1",
        "1:1/65536", "1:1/1.65536", "1:1/1 ",  "+1:1/1",   "1:-1/1", "99999999999:1/1"}) {
    EXPECT_FALSE(ParseNodeAddress(text)) << text;
  }
}

TEST(NodeAddressTest, OrderFieldByField) {
  // An earlier field outweighs the later ones: {1, 3, 1, 0} follows {1, 2, 4, 0} although its
  // third number is smaller.
  const NodeAddress ordered[] = {{1, 2, 3, 0},     {1, 2, 3, 1}, {1, 2, 4, 0},  {1, 3, 1, 0},
                                 {1, 65535, 0, 0}, {2, 1, 1, 0}, {255, 0, 0, 0}};
  for (size_t i = 0; i + 1 < std::size(ordered); ++i) {
    EXPECT_LT(ordered[i], ordered[i + 1]) << i;
  }
}

TEST(FormatNodeAddressTest, PointOnlyWhenNotZero) {
  EXPECT_EQ(FormatNodeAddress({2, 502, 123, 0}), "2:502/123");
  EXPECT_EQ(FormatNodeAddress({1, 234, 56, 7}), "1:234/56.7");
}

}  // namespace
}  // namespace lumatrak
