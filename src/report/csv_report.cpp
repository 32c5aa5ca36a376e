/*
 * Turns each day row into one CSV line, built in place in room the output file provides. The
 * constructor writes the header, Row adds lines in the order it is called, and Finish comes last
 * to commit the file. Within a row, the date and address texts bring their own trailing commas,
 * while the link figures bring leading ones.
 */
#include "report/csv_report.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "report/calendar.h"
#include "report/exact_decimal.h"
#include "text/decimal_writer.h"

namespace lumatrak {
namespace {

// ",n" when the group is known, "," when it is not.
char* PutCount(char* out, bool known, uint32_t value) {
  *out++ = ',';
  // A known zero is written as 0, so it stays distinct from an empty, unknown field.
  return known ? WriteDecimal(out, value) : out;
}

// The link figures' columns, each with the comma before it.
char* PutLinks(char* out, const LinkFigures* links) {
  // Eight commas stand for eight empty columns, which keeps the row at the header's 14 fields.
  if (links == nullptr || links->known == 0) {
    std::memcpy(out, ",,,,,,,,", 8);
    return out + 8;
  }
  const bool sessions = links->Knows(LinkFigures::kSessions);
  const bool files = links->Knows(LinkFigures::kFiles);
  out = PutCount(out, sessions, links->sessionsInOk);
  out = PutCount(out, sessions, links->sessionsInFailed);
  out = PutCount(out, sessions, links->sessionsOutOk);
  out = PutCount(out, sessions, links->sessionsOutFailed);
  out = PutCount(out, sessions, links->callsUnanswered);
  out = PutCount(out, files, links->filesSent);
  out = PutCount(out, files, links->filesReceived);
  return PutCount(out, links->Knows(LinkFigures::kOnline), links->secondsOnline);
}

}  // namespace

CsvReport::CsvReport(FileSystem& fs, const std::string& name) : file_(fs, name) {
  file_.Write(kHeader);
}

void CsvReport::Row(const DayRow& row) {
  const auto& date = texts_.Date(row.date, [&row](char* to) {
    const std::string text = IsoDateText(row.date) + ",";
    std::memcpy(to, text.data(), text.size());
    return to + text.size();
  });
  const auto& address = texts_.Address(row.system, [&row](char* end) {
    end = WriteDecimal(end, row.address.zone);
    *end++ = ':';
    end = WriteDecimal(end, row.address.net);
    *end++ = '/';
    end = WriteDecimal(end, row.address.node);
    *end++ = '.';
    end = WriteDecimal(end, row.address.point);
    *end++ = ',';
    return end;
  });
  // A byte count that is no whole number can be long; such rows go by the
  // slow road.
  std::string sent;
  std::string received;
  // Made before the room is asked for, because their lengths count towards it; a whole number
  // leaves its string empty and adds nothing.
  if (!row.bytesSent.exact()) sent = ExactDecimalText(row.bytesSent.Value());
  if (!row.bytesReceived.exact()) received = ExactDecimalText(row.bytesReceived.Value());
  // Nothing below checks for space, so the whole row's room is taken at once: 194 characters and
  // 24 of overrun make 218, within 256.
  char* const start = file_.Room(kLongestRow + sent.size() + received.size());
  char* out = date.PutTo(start);
  out = address.PutTo(out);
  if (row.bytesSent.exact()) {
    out = WriteDecimal(out, row.bytesSent.whole());
  } else {
    out = std::copy(sent.begin(), sent.end(), out);
  }
  *out++ = ',';
  if (row.bytesReceived.exact()) {
    out = WriteDecimal(out, row.bytesReceived.whole());
  } else {
    out = std::copy(received.begin(), received.end(), out);
  }
  *out++ = ',';
  out = WriteDecimal(out, row.sendSeconds);
  *out++ = ',';
  out = WriteDecimal(out, row.receiveSeconds);
  out = PutLinks(out, row.links);
  *out++ = '\r';
  *out++ = '\n';
  // Only the bytes up to out count as written; what the copies left beyond it is not part of the
  // row.
  file_.Added(static_cast<size_t>(out - start));
}

void CsvReport::Finish() { file_.Commit(); }

}  // namespace lumatrak
