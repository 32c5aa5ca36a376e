#include "harvest/address_scan.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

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

// Usual addresses are read by their separators' places; anything else
// falls to the general reader, which must decide as it always has.
TEST(AddressScanTest, AddressTextReadsAsTheGeneralReader) {
  const struct {
    const char* text;
    std::optional<NodeAddress> address;
  } cases[] = {
      {"2:5020/2", NodeAddress{2, 5020, 2, 0}},
      {"1:2/3", NodeAddress{1, 2, 3, 0}},
      {"2:5020/2.7", NodeAddress{2, 5020, 2, 7}},
      {"255:65535/65535", NodeAddress{255, 65535, 65535, 0}},
      {"255:65535/65535.1", NodeAddress{255, 65535, 65535, 1}},        // sixteen
      {"99:65535/65535.65535", NodeAddress{99, 65535, 65535, 65535}},  // past the window
      {"2:005020/2", NodeAddress{2, 5020, 2, 0}},  // six digits: the general reader's
      {"256:1/1", std::nullopt},
      {"1:65536/1", std::nullopt},
      {"1:1/65536", std::nullopt},
      {"1:1/1.65536", std::nullopt},
      {"2:5020/2.", std::nullopt},
      {"2:5020", std::nullopt},
      {"2:5020/", std::nullopt},
      {":5020/2", std::nullopt},
      {"2:/2", std::nullopt},
      {"2:5020/2/3", std::nullopt},
      {"2::5020/2", std::nullopt},
      {"2:5020.1/2", std::nullopt},
      {"2.1:5020/2", std::nullopt},
      {"2:5020/2x", std::nullopt},
      {"2:50 0/2", std::nullopt},
      {"14400", std::nullopt},
      {"1:2", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadAddressText(c.text), c.address) << '"' << c.text << '"';
    EXPECT_EQ(ReadAddressText(c.text), ParseNodeAddress(c.text)) << '"' << c.text << '"';
  }
}

}  // namespace
}  // namespace lumatrak
