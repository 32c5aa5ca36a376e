#include <gtest/gtest.h>

#include <string>

#include "e2e/e2e.h"

namespace lumatrak::testing {
namespace {

// The bytes are written out by hand, from the file formats, so that an
// encoder and a decoder that agree on a mistake do not pass.
class HarvestE2eTest : public E2eTest {
 protected:
  RunResult Harvest() {
    RunOptions options;
    options.env["LUMATRAK_TODAY"] = "2024-06-01";
    return Run({"-S-"}, options);
  }

  static std::string Bytes(std::initializer_list<int> values) {
    std::string bytes;
    for (const int v : values) bytes.push_back(static_cast<char>(v));
    return bytes;
  }

  // An index with the entries of 3/14 and 3/15 set.
  static std::string Index(int first14, int last14, int first15, int last15) {
    std::string index(2976, '\0');
    const size_t march14 = ((3 - 1) * 31 + (14 - 1)) * 8;  // byte 600
    index.replace(march14, 16,
                  Bytes({first14, 0, 0, 0, last14, 0, 0, 0,  //
                         first15, 0, 0, 0, last15, 0, 0, 0}));
    return index;
  }
};

constexpr char kLog[] =
    "Mailer log opened\r\n"
    "03/14/94 10:22  Calling 1:234/56 (The Example BBS)\r\n"
    "03/14/94 10:22  1:234/56 connected at 28800 baud\r\n"
    "03/14/94 10:22  File(s) requested: ABC\r\n"
    "03/14/94 10:22  Sending ABC (123b) as requested\r\n"
    "03/14/94 10:23  TX -S: 500b, 00:03, 166 cps\r\n"
    "03/14/94 10:23  RX -R: 100b, 1:02:03, 1 cps\r\n"
    "03/14/94 10:24  RX -R: 999b, 00:09, carrier lost.\r\n"
    "03/14/94 11:05  2:502/123.4 connected\r\n"
    "03/14/94 11:05  TX -S: 1024b, 00:00, 1024 cps\r\n"
    "06/01/24 08:00  3:3/3 connected\r\n"
    "03/15/94 09:00  1:1/1 connected\r\n"
    "03/15/94 09:00  RX -R: 1b, 00:01, 1 cps\r\n"
    "06/01/24 09:00  TX -S: 7b, 00:07, 1 cps\r\n"
    "\x1A";

// 1:234/56 sent 500 in 3 s, received 100 in 3723 s; 2:502/123.4 sent 1024
// in 1 s (00:00 counts as a second); on 3/15, 1:1/1 received 1 in 1 s.
const std::string kDayData = std::string("\x01\xEA\x00\x38\x00\x00\x00", 7) +      // 1:234/56.0
                             std::string("\x89\x00\x00\x00\x00\x7A", 6) +          // sent 500
                             std::string("\x87\x00\x00\x00\x00\x48", 6) +          // received 100
                             std::string("\x03\x00\x00\x00\x8B\x0E\x00\x00", 8) +  // 3 s, 3723 s
                             std::string("\x02\xF6\x01\x7B\x00\x04\x00", 7) +      // 2:502/123.4
                             std::string("\x8B\x00\x00\x00\x00\x00", 6) +          // sent 1024
                             std::string(6, '\0') +                                // received 0
                             std::string("\x01\x00\x00\x00\x00\x00\x00\x00", 8) +  // 1 s, 0 s
                             std::string("\x01\x01\x00\x01\x00\x00\x00", 7) +      // 1:1/1.0
                             std::string(6, '\0') +                                // sent 0
                             std::string("\x81\x00\x00\x00\x00\x00", 6) +          // received 1
                             std::string("\x00\x00\x00\x00\x01\x00\x00\x00", 8);   // 0 s, 1 s

TEST_F(HarvestE2eTest, StoresTheLogsDaysAndAppendsItsRequests) {
  Write("MQ.LOG", kLog);
  Write("FREQ.LST", "earlier entry\r\n\x1A");
  const RunResult r = Harvest();
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(Read("LMTRK94.IDX"), Index(1, 2, 3, 3));
  EXPECT_EQ(Read("LMTRK94.Dat"), kDayData);
  EXPECT_EQ(Read("FREQ.LST"), "earlier entry\r\n1:234/56.0 requested ABC(123b) on 3/14/94\r\n");
  EXPECT_FALSE(Exists("LMTRK24.IDX"));  // today's lines are left for a later run

  // The same log again: nothing is stored or requested twice.
  ASSERT_EQ(Harvest().exit_code, 0);
  EXPECT_EQ(Read("LMTRK94.IDX"), Index(1, 2, 3, 3));
  EXPECT_EQ(Read("LMTRK94.Dat"), kDayData);
  EXPECT_EQ(Read("FREQ.LST"), "earlier entry\r\n1:234/56.0 requested ABC(123b) on 3/14/94\r\n");
}

TEST_F(HarvestE2eTest, FailedRequestLogWriteStopsWithItsErrorNumber) {
  Write("MQ.LOG", kLog);
  RunOptions options;
  options.env["LUMATRAK_TODAY"] = "2024-06-01";
  // The link figures file's header and the records of 3/14 and of 3/15
  // are written first, then the request entry; the days' link figures go
  // together at the end, before the index is saved.
  options.env["LUMATRAK_FAULT"] = "write:4:28";
  const RunResult r = Run({"-S-"}, options);
  EXPECT_EQ(r.exit_code, 28);
  EXPECT_NE(r.err.find("FREQ.LST"), std::string::npos) << r.err;
  EXPECT_FALSE(Exists("LMTRK94.IDX"));
}

}  // namespace
}  // namespace lumatrak::testing
