#include "harvest/address_scan.h"

#include <gtest/gtest.h>

namespace lumatrak {
namespace {

struct ScanCase {
  const char* lineText;
  const char* address;  // "" when the line names none
};

TEST(AddressScanTest, LeadingRunOfAddressCharacters) {
  const ScanCase cases[] = {
      {"1:234/56 connected", "1:234/56"},
      {"1:234/56", "1:234/56"},  // the end of the text ends the run
      {"1:2/3", "1:2/3"},
      {"1:2/", "1:2/"},  // four characters: scanned, parse decides
      {"123 baud", ""},  // three characters are too few
      {"12:1234/1234.12345 (Point)", "12:1234/1234.12345"},  // eighteen
      {"12:1234/1234.12345", "12:1234/1234.12345"},
      {"12:1234/1234.123456 x", ""},  // nineteen
      {"12:1234/1234.123456", ""},
      {"12:1234/1234.1234567", ""},  // twenty, the text ends there
      {"12:1234/1234.1234567 x", ""},
      {"12:1234/1234.12345678901", ""},  // the run goes on past twenty
      {"2:502/123.4(Hub)", "2:502/123.4"},
      {"   -S: 500b, 00:01", ""},  // a transfer line never selects
      {"TX -S: 500b, 00:01", ""},
      {"Calling 1:234/56", ""},
      {"14400 baud", "14400"},  // scanned; it will not parse
      {"", ""},
      {"1:2", ""},
  };
  for (const ScanCase& c : cases) {
    EXPECT_EQ(AddressText(c.lineText), c.address) << '"' << c.lineText << '"';
  }
}

}  // namespace
}  // namespace lumatrak
