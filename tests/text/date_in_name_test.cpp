#include "text/date_in_name.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace lumatrak {
namespace {

struct NameCase {
  const char* name;
  std::optional<std::string> expanded;
};

TEST(ExpandDateInNameTest, Table) {
  const CalendarDate start{2026, 3, 7};
  const NameCase cases[] = {
      {"report-%Y-%m.txt", "report-2026-03.txt"},
      {"%d.%m.%Y", "07.03.2026"},
      {"plain.txt", "plain.txt"},
      {"", ""},
      {"100%%.txt", "100%.txt"},
      {"%%Y", "%Y"},  // an escaped percent sign is not the start of a field
      {"%Y%Y", "20262026"},
      {"report-%y.txt", std::nullopt},  // case matters: %y is not %Y
      {"report-%H.txt", std::nullopt},
      {"report-%", std::nullopt},
      {"50% off", std::nullopt},
  };
  for (const NameCase& c : cases) {
    EXPECT_EQ(ExpandDateInName(c.name, start), c.expanded) << c.name;
  }
}

}  // namespace
}  // namespace lumatrak
