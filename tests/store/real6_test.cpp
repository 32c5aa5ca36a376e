#include "store/real6.h"

#include <gtest/gtest.h>

#include <string>

namespace lumatrak {
namespace {

std::string Hex(const Real6& r) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (const uint8_t b : r.bytes()) {
    if (!text.empty()) text += ' ';
    text += kDigits[b >> 4];
    text += kDigits[b & 15];
  }
  return text;
}

Real6 R(int64_t value) { return Real6::FromInteger(value); }

TEST(Real6Test, ByteExamples) {
  EXPECT_EQ(Hex(R(0)), "00 00 00 00 00 00");
  EXPECT_EQ(Hex(R(1)), "81 00 00 00 00 00");
  EXPECT_EQ(Hex(R(100)), "87 00 00 00 00 48");
  EXPECT_EQ(Hex(R(1024)), "8B 00 00 00 00 00");
  EXPECT_EQ(Hex(R(500)), "89 00 00 00 00 7A");
  EXPECT_EQ(Hex(R(1 << 20)), "95 00 00 00 00 00");
  EXPECT_EQ(Hex(R(-1)), "81 00 00 00 00 80");
}

TEST(Real6Test, WholeNumbersBelow2To40RoundTrip) {
  for (const int64_t v : {int64_t{1}, int64_t{3}, int64_t{51200}, int64_t{999999999999},
                          (int64_t{1} << 40) - 1, -(int64_t{1} << 40) + 1}) {
    EXPECT_EQ(static_cast<int64_t>(R(v).Truncated()), v);
  }
}

TEST(Real6Test, BytesRoundTrip) {
  const Real6 r = R(123456789);
  uint8_t bytes[6];
  r.ToBytes(bytes);
  EXPECT_EQ(Real6::FromBytes(bytes).bytes(), r.bytes());
}

TEST(Real6Test, ZeroExponentIsZeroWhateverTheOtherBytes) {
  const uint8_t bytes[6] = {0, 1, 2, 3, 4, 0xFF};
  const Real6 r = Real6::FromBytes(bytes);
  EXPECT_TRUE(r.IsZero());
  EXPECT_EQ(r.Truncated(), 0);
  EXPECT_EQ(CompareReal6(r, Real6()), 0);
  EXPECT_EQ(Hex(AddReal6(r, R(5))), Hex(R(5)));
}

struct SumCase {
  const char* name;
  int64_t a;
  int64_t b;
  int64_t sum;  // the exact Real6 result
};

TEST(AddReal6Test, Sums) {
  constexpr int64_t k40 = int64_t{1} << 40;
  constexpr int64_t k53 = int64_t{1} << 53;
  constexpr int64_t k60 = int64_t{1} << 60;
  const SumCase cases[] = {
      {"small", 500, 100, 600},
      {"2^40-1 plus 1", k40 - 1, 1, k40},
      // 2^40 + 1 needs 41 bits: halfway between 2^40 and 2^40 + 2, so away from zero.
      {"tie away from zero", k40, 1, k40 + 2},
      {"tie away from zero, negative", -k40, -1, -k40 - 2},
      {"below half rounds down", 2 * k40, 1, 2 * k40},
      {"above half rounds up", 2 * k40, 3, 2 * k40 + 4},
      {"negative operand", 500, -600, -100},
      {"cancels to zero", 777, -777, 0},
      {"both negative", -5, -7, -12},
      {"sign change over power of two", k40, -1, k40 - 1},
      // Through a double the exact 2^53 + 8191 would first become 2^53 + 8192, a
      // tie that then rounds up; exactly it is under half a unit and rounds down.
      {"no double rounding", k53, 8191, k53},
      {"tiny operand vanishes", k53 * 64, 1, k53 * 64},
      // 41 binary places apart, yet the result drops below 2^60, where the
      // last place is 2^20: the operand is over half of it and counts.
      {"small operand that still counts", k60, -(int64_t{1} << 19) - 1, k60 - (int64_t{1} << 20)},
  };
  for (const SumCase& c : cases) {
    EXPECT_EQ(Hex(AddReal6(R(c.a), R(c.b))), Hex(R(c.sum))) << c.name;
    EXPECT_EQ(Hex(AddReal6(R(c.b), R(c.a))), Hex(R(c.sum))) << c.name << " (swapped)";
  }
}

TEST(AddReal6Test, ZeroOperandGivesTheOther) {
  EXPECT_EQ(Hex(AddReal6(Real6(), R(42))), Hex(R(42)));
  EXPECT_EQ(Hex(AddReal6(R(-42), Real6())), Hex(R(-42)));
}

TEST(AddReal6Test, SumExactTo2To40) {
  EXPECT_EQ(Hex(AddReal6(R((int64_t{1} << 40) - 1), R(1))), "A9 00 00 00 00 00");
}

TEST(Real6Test, FromIntegerRoundsBeyond40Bits) {
  constexpr int64_t k40 = int64_t{1} << 40;
  EXPECT_EQ(R(k40 + 1).Truncated(), k40 + 2);  // tie: away from zero
  EXPECT_EQ(R(2 * k40 + 1).Truncated(), 2 * k40);
  EXPECT_EQ(R(2 * k40 + 3).Truncated(), 2 * k40 + 4);  // above half
  EXPECT_EQ(R(INT64_MIN).Truncated(), INT64_MIN);
}

TEST(Real6Test, Compare) {
  EXPECT_LT(CompareReal6(R(51200), R(51201)), 0);
  EXPECT_GT(CompareReal6(R(1048577), R(1048576)), 0);
  EXPECT_EQ(CompareReal6(R(7), R(7)), 0);
  EXPECT_LT(CompareReal6(R(-8), R(-7)), 0);
  EXPECT_LT(CompareReal6(R(-1), Real6()), 0);
  EXPECT_GT(CompareReal6(R(1), R(-1000)), 0);
}

TEST(Real6Test, TruncatedScaled) {
  // Hundredths of a megabyte, cut: 1.5 * 2^20 - 1 bytes is 1.49M.
  EXPECT_EQ(R(3 * 524288 - 1).TruncatedScaled(100, 20), 149);
  EXPECT_EQ(R(1536 * 1024).TruncatedScaled(100, 20), 150);
  EXPECT_EQ(R(51 * 1024 - 1).TruncatedScaled(1, 10), 50);
  EXPECT_EQ(R(-1500).TruncatedScaled(1, 10), -1);  // towards zero
}

TEST(Int128ToTextTest, Decimal) {
  EXPECT_EQ(Int128ToText(0), "0");
  EXPECT_EQ(Int128ToText(-42), "-42");
  EXPECT_EQ(Int128ToText(static_cast<__int128>(1) << 100), "1267650600228229401496703205376");
}

struct TextCase {
  const char* text;
  bool ok;
  int64_t value;  // the exact Real6 value, when ok
};

TEST(TextToReal6Test, Table) {
  const TextCase cases[] = {
      {"0", true, 0},
      {"500", true, 500},
      {"  500", true, 500},
      {"+500", true, 500},
      {"-500", true, -500},
      {"999999999999", true, 999999999999},  // 12 digits: exact
      {"000000000000123", true, 123},
      {"1099511627775", true, (int64_t{1} << 40) - 1},
      {"1099511627777", true, (int64_t{1} << 40) + 2},  // tie: away from zero
      {"9007199254749183", true, int64_t{1} << 53},     // 2^53 + 8191: rounds down
      {"5E3", true, 5000},
      {"5e+3", true, 5000},
      {"1.5E1", true, 15},
      {"12.75", true, 12},  // checked separately below; value not whole
      {"2.5e-1", true, 0},  // not whole: checked below
      {"", false, 0},
      {"   ", false, 0},
      {"-", false, 0},
      {"5b", false, 0},
      {"5 ", false, 0},
      {"1.", false, 0},
      {".5", false, 0},
      {"1e", false, 0},
      {"1e+", false, 0},
      {"$10", false, 0},
      {"1,000", false, 0},
  };
  for (const TextCase& c : cases) {
    const TextToReal6Result r = TextToReal6(c.text);
    EXPECT_EQ(r.ok(), c.ok) << '"' << c.text << '"';
    if (!c.ok) {
      EXPECT_TRUE(r.value.IsZero()) << c.text;
    } else if (std::string(c.text).find('.') == std::string::npos) {
      EXPECT_EQ(Hex(r.value), Hex(R(c.value))) << c.text;
    }
  }
}

TEST(TextToReal6Test, FractionsRoundToNearest) {
  // 12.75 = 1100.11b exactly; 0.25 exactly; 0.1 rounds to the nearest 40-bit value.
  EXPECT_EQ(TextToReal6("12.75").value.TruncatedScaled(4, 0), 51);
  EXPECT_EQ(TextToReal6("2.5e-1").value.TruncatedScaled(4, 0), 1);
  const Real6 tenth = TextToReal6("0.1").value;
  EXPECT_EQ(tenth.Exponent(), 129 - 4);
  // 0.1 = 1.6 * 2^-4; 1.6 * 2^39 = 879609302220.8 rounds up to ...221.
  EXPECT_EQ(tenth.Significand(), 879609302221u);
}

TEST(TextToReal6Test, MagnitudeLimit) {
  // 2^127 = 170141183460469231731687303715884105728 fails; the largest Real6 reads.
  EXPECT_FALSE(TextToReal6("170141183460469231731687303715884105728").ok());
  EXPECT_FALSE(TextToReal6("1e39").ok());
  EXPECT_FALSE(TextToReal6("-1e39").ok());
  const TextToReal6Result largest = TextToReal6("1.7e38");
  ASSERT_TRUE(largest.ok());
  EXPECT_EQ(largest.value.Exponent(), 255);
  // Just below 2^127 but rounding up to it: fails too.
  EXPECT_FALSE(TextToReal6("170141183460469231731687303715884105727").ok());
  EXPECT_TRUE(TextToReal6("1e-300").ok());
  EXPECT_TRUE(TextToReal6("1e-300").value.IsZero());
  EXPECT_FALSE(TextToReal6("1e99999999999").ok());
}

}  // namespace
}  // namespace lumatrak
