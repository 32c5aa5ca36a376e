#include "store/link_record.h"

#include <gtest/gtest.h>

#include <string>

namespace lumatrak {
namespace {

std::string Bytes(const uint8_t* data, size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

LinkFigures Counted() {
  LinkFigures f;
  f.known = LinkFigures::kAll;
  f.contacts = 1;
  f.sessionsInOk = 2;
  f.sessionsInFailed = 3;
  f.sessionsOutOk = 4;
  f.sessionsOutFailed = 5;
  f.callsUnanswered = 6;
  f.filesSent = 7;
  f.filesReceived = 8;
  f.secondsOnline = 0x01020304;
  f.failedRefused = 9;
  f.failedTimedOut = 10;
  f.failedPassword = 11;
  f.failedOther = 0xFFFFFFFF;
  return f;
}

TEST(LinkRecordTest, HeaderBytes) {
  uint8_t header[kLinkHeaderSize];
  EncodeLinkHeader(header);
  EXPECT_EQ(Bytes(header, kLinkHeaderSize), std::string("LMTRKLNK\x01\x00\x35\x00\0\0\0\0", 16));
  EXPECT_EQ(CheckLinkHeader(header, kLinkHeaderSize), "");
}

TEST(LinkRecordTest, RecordBytesFollowTheDeclaredOrder) {
  uint8_t record[kLinkRecordSize];
  EncodeLinkRecord(Counted(), record);
  const std::string expected(
      "\x0F"                                                // known: every group
      "\x01\0\0\0\x02\0\0\0\x03\0\0\0\x04\0\0\0\x05\0\0\0"  // contacts, sessions in/out ok/failed
      "\x06\0\0\0"                                          // calls unanswered
      "\x07\0\0\0\x08\0\0\0"                                // files sent, received
      "\x04\x03\x02\x01"                                    // seconds online
      "\x09\0\0\0\x0A\0\0\0\x0B\0\0\0"                      // refused, timed out, password
      "\xFF\xFF\xFF\xFF",                                   // other
      kLinkRecordSize);
  EXPECT_EQ(Bytes(record, kLinkRecordSize), expected);
  EXPECT_EQ(DecodeLinkRecord(record), Counted());
}

// A file of a log that tells only contacts and files carries only them:
// version 2, the groups in the header, 13-byte records.
TEST(LinkRecordTest, NarrowLayoutCarriesOnlyItsGroups) {
  const LinkLayout narrow(LinkFigures::kContacts | LinkFigures::kFiles);
  EXPECT_EQ(narrow.recordSize(), 13u);
  EXPECT_EQ(narrow.RecordOffset(3), 16u + 2 * 13);
  uint8_t header[kLinkHeaderSize];
  EncodeLinkHeader(header, narrow);
  EXPECT_EQ(Bytes(header, kLinkHeaderSize), std::string("LMTRKLNK\x02\x00\x0D\x00\x05\0\0\0", 16));
  LinkLayout read;
  EXPECT_EQ(CheckLinkHeader(header, kLinkHeaderSize, &read), "");
  EXPECT_EQ(read, narrow);

  LinkFigures stored = Counted();
  stored.known = LinkFigures::kContacts | LinkFigures::kFiles;
  uint8_t record[kLinkRecordSize] = {};
  EncodeLinkRecord(stored, record, narrow);
  EXPECT_EQ(Bytes(record, narrow.recordSize()),
            std::string("\x05\x01\0\0\0\x07\0\0\0\x08\0\0\0", 13));
  LinkFigures expected;
  expected.known = stored.known;
  expected.contacts = 1;
  expected.filesSent = 7;
  expected.filesReceived = 8;
  EXPECT_EQ(DecodeLinkRecord(record, narrow), expected);
  // A known bit of a group the file does not carry has no counts to give.
  record[0] = LinkFigures::kAll;
  EXPECT_EQ(DecodeLinkRecord(record, narrow), expected);

  // Version 1 is the layout of every group.
  EncodeLinkHeader(header, LinkLayout(LinkFigures::kAll));
  EXPECT_EQ(header[8], 1);
  EXPECT_EQ(CheckLinkHeader(header, kLinkHeaderSize, &read), "");
  EXPECT_EQ(read, LinkLayout());
}

TEST(LinkRecordTest, AllZeroRecordKnowsNothing) {
  const uint8_t zeros[kLinkRecordSize] = {};
  EXPECT_EQ(DecodeLinkRecord(zeros), LinkFigures{});
  uint8_t record[kLinkRecordSize];
  EncodeLinkRecord(LinkFigures{}, record);
  EXPECT_EQ(Bytes(record, kLinkRecordSize), Bytes(zeros, kLinkRecordSize));
}

// Counts of a group the record does not mark known, or bits of a later
// version, must not reach an output that shows the group as empty.
TEST(LinkRecordTest, DecodeKeepsOnlyKnownGroups) {
  uint8_t record[kLinkRecordSize];
  LinkFigures stored = Counted();
  stored.known = 0xF0 | LinkFigures::kContacts | LinkFigures::kFiles;
  EncodeLinkRecord(stored, record);
  LinkFigures expected;
  expected.known = LinkFigures::kContacts | LinkFigures::kFiles;
  expected.contacts = 1;
  expected.filesSent = 7;
  expected.filesReceived = 8;
  EXPECT_EQ(DecodeLinkRecord(record), expected);
}

TEST(LinkRecordTest, DamagedHeaders) {
  const LinkLayout kContactsOnly(LinkFigures::kContacts);
  uint8_t good[kLinkHeaderSize];
  EncodeLinkHeader(good);
  const struct {
    const char* what;
    size_t at;  // the byte changed; kLinkHeaderSize for none
    uint8_t value;
    size_t size;
    const char* reason;
    LinkLayout layout = LinkLayout();  // of the header before the change
  } cases[] = {
      {"empty", kLinkHeaderSize, 0, 0, "ends inside"},
      {"cut", kLinkHeaderSize, 0, kLinkHeaderSize - 1, "ends inside"},
      {"magic", 7, 'X', kLinkHeaderSize, "does not start with LMTRKLNK"},
      {"version 3", 8, 3, kLinkHeaderSize, "format version 3 is not 1 or 2"},
      {"version 257", 9, 1, kLinkHeaderSize, "format version 257"},
      {"record size", 10, 54, kLinkHeaderSize, "record size 54"},
      {"reserved is not looked at", 12, 7, kLinkHeaderSize, ""},
      {"version 2, another record size", 10, 53, kLinkHeaderSize, "record size 53 is not 5",
       kContactsOnly},
      {"version 2, an unknown group", 12, 0x11, kLinkHeaderSize, "groups 17", kContactsOnly},
      {"version 2, groups that do not fit the size", 12, 0x05, kLinkHeaderSize,
       "record size 5 is not 13", kContactsOnly},
  };
  for (const auto& c : cases) {
    uint8_t header[kLinkHeaderSize];
    EncodeLinkHeader(header, c.layout);
    if (c.at < kLinkHeaderSize) header[c.at] = c.value;
    const std::string reason = CheckLinkHeader(header, c.size);
    if (*c.reason == '\0') {
      EXPECT_EQ(reason, "") << c.what;
    } else {
      EXPECT_NE(reason.find(c.reason), std::string::npos) << c.what << ": " << reason;
    }
  }
}

}  // namespace
}  // namespace lumatrak
