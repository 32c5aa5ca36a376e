/*
 * Writes the JSON in stages that must run in order: the constructor opens the document, Row adds
 * one object per call to the open days array, and Finish closes that array, adds the systems and
 * totals and commits. Rows are built with raw pointers straight in room taken from file_, while
 * systems and totals are put together as strings. Both ways share PutLinks, which takes a day's
 * figures or a range's sums. firstRow_ carries the comma state from one row to the next.
 */
#include "report/json_report.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "report/calendar.h"
#include "report/exact_decimal.h"
#include "report/json_text.h"
#include "text/decimal_writer.h"

namespace lumatrak {
namespace {

// N counts the literal's closing zero, which is not copied: for "null" N is 5 and out moves by 4.
// The room is not checked, so the caller must have enough of it beforehand.
template <size_t N>
char* Put(char* out, const char (&literal)[N]) {
  std::memcpy(out, literal, N - 1);
  return out + (N - 1);
}

// The writer may touch characters beyond the end it returns, so text is built strictly from left
// to right and the next piece overwrites the surplus.
char* PutUnsigned(char* out, uint64_t value) { return decimal_writer::WriteUnsigned(out, value); }

// The link figures' fields, each with the comma before it; LinkFigures for
// a day, LinkSums for a range.
template <typename Figures>
char* PutLinks(char* out, const Figures* links) {
  // The null test comes first because everything below reads through the pointer. With no group
  // known, the four nulls go out as one literal.
  if (links == nullptr || links->known == 0) {
    return Put(out, ",\"contacts\":null,\"sessions\":null,\"files\":null,\"seconds_online\":null");
  }
  out = Put(out, ",\"contacts\":");
  out = links->Knows(LinkFigures::kContacts) ? PutUnsigned(out, links->contacts) : Put(out, "null");
  out = Put(out, ",\"sessions\":");
  if (links->Knows(LinkFigures::kSessions)) {
    out = PutUnsigned(Put(out, "{\"in_ok\":"), links->sessionsInOk);
    out = PutUnsigned(Put(out, ",\"in_failed\":"), links->sessionsInFailed);
    out = PutUnsigned(Put(out, ",\"out_ok\":"), links->sessionsOutOk);
    out = PutUnsigned(Put(out, ",\"out_failed\":"), links->sessionsOutFailed);
    out = PutUnsigned(Put(out, ",\"calls_unanswered\":"), links->callsUnanswered);
    out = PutUnsigned(Put(out, ",\"failed_refused\":"), links->failedRefused);
    out = PutUnsigned(Put(out, ",\"failed_timed_out\":"), links->failedTimedOut);
    out = PutUnsigned(Put(out, ",\"failed_password\":"), links->failedPassword);
    out = PutUnsigned(Put(out, ",\"failed_other\":"), links->failedOther);
    *out++ = '}';
  } else {
    out = Put(out, "null");
  }
  out = Put(out, ",\"files\":");
  if (links->Knows(LinkFigures::kFiles)) {
    out = PutUnsigned(Put(out, "{\"sent\":"), links->filesSent);
    out = PutUnsigned(Put(out, ",\"received\":"), links->filesReceived);
    *out++ = '}';
  } else {
    out = Put(out, "null");
  }
  out = Put(out, ",\"seconds_online\":");
  return links->Knows(LinkFigures::kOnline) ? PutUnsigned(out, links->secondsOnline)
                                            : Put(out, "null");
}

// The link fields of a system or the totals, made in a buffer of their own.
std::string LinksText(const LinkSums* sums) {
  // Thirteen numbers of at most 20 digits take 260 characters and the keys, braces and commas 212,
  // together 472. The 40 left cover the 24 that a number may be written past its end; a new field
  // calls for this sum again.
  char buffer[512];
  return std::string(buffer, PutLinks(buffer, sums));
}

std::string AddressText(const NodeAddress& address) {
  return std::to_string(address.zone) + ":" + std::to_string(address.net) + "/" +
         std::to_string(address.node) + "." + std::to_string(address.point);
}

// `,"key":"value"` with the value escaped.
void AppendStringField(std::string& out, std::string_view key, std::string_view value) {
  out += ",\"";
  out += key;
  out += "\":";
  AppendJsonString(out, value);
}

// The seconds come as finished text because the callers hold them in different types:
// std::to_string serves a system's, Int128ToText the totals'.
void AppendTrafficFields(std::string& out, const Real6& sent, const Real6& received,
                         const std::string& sendSeconds, const std::string& receiveSeconds) {
  out += ",\"bytes_sent\":" + ExactDecimalText(sent);
  out += ",\"bytes_received\":" + ExactDecimalText(received);
  out += ",\"seconds_sent\":" + sendSeconds;
  out += ",\"seconds_received\":" + receiveSeconds;
}

std::string SystemObject(const ReportModel& model, size_t index) {
  const SystemTotals& system = model.systems[index];
  const NodeAddress& a = system.address;
  std::string out = "{\"address\":";
  AppendJsonString(out, AddressText(a));
  out += ",\"address_parts\":{\"zone\":" + std::to_string(a.zone) +
         ",\"net\":" + std::to_string(a.net) + ",\"node\":" + std::to_string(a.node) +
         ",\"point\":" + std::to_string(a.point) + "}";
  AppendTrafficFields(out, system.bytesSent, system.bytesReceived,
                      std::to_string(system.sendSeconds), std::to_string(system.receiveSeconds));
  // links is indexed like systems and is touched here only when the link figures were read;
  // otherwise the null pointer makes the link fields null.
  const SystemLinks* links = model.linksRead ? &model.links[index] : nullptr;
  out += LinksText(links != nullptr ? &links->sums : nullptr);
  // Month 0 marks a system with no last date.
  if (links != nullptr && links->lastSeen.month != 0) {
    AppendStringField(out, "last_seen", IsoDateText(links->lastSeen));
  } else {
    out += ",\"last_seen\":null";
  }
  out += '}';
  return out;
}

std::string TotalsObject(const ReportModel& model) {
  const ReportTotals& totals = model.totals;
  std::string out = "{\"systems\":" + std::to_string(totals.systems);
  AppendTrafficFields(out, totals.bytesSent, totals.bytesReceived, Int128ToText(totals.sendSeconds),
                      Int128ToText(totals.receiveSeconds));
  out += LinksText(model.linksRead ? &model.linkTotals : nullptr);
  out += '}';
  return out;
}

}  // namespace

JsonReport::JsonReport(FileSystem& fs, const std::string& name, const DateTriple& start,
                       const DateTriple& end)
    : file_(fs, name) {
  std::string head = "{\"lumatrak_json\":1,\n\"range\":{\"start\":";
  AppendJsonString(head, IsoDateText(start));
  AppendStringField(head, "end", IsoDateText(end));
  // The days array is left open for Row; Finish writes its closing bracket.
  head += "},\n\"days\":[";
  file_.Write(head);
}

void JsonReport::Row(const DayRow& row) {
  // The date text opens the row's object and the address text begins with its own comma, so the
  // date must be put before the address.
  const auto& date = texts_.Date(row.date, [&row](char* to) {
    std::string text = "{\"date\":";
    AppendJsonString(text, IsoDateText(row.date));
    std::memcpy(to, text.data(), text.size());
    return to + text.size();
  });
  const auto& address = texts_.Address(row.system, [&row](char* to) {
    std::string text = ",\"address\":";
    AppendJsonString(text, AddressText(row.address));
    std::memcpy(to, text.data(), text.size());
    return to + text.size();
  });
  // A byte count that is no whole number can be long; such rows go by the
  // slow road.
  std::string sent;
  std::string received;
  if (!row.bytesSent.exact()) sent = ExactDecimalText(row.bytesSent.Value());
  if (!row.bytesReceived.exact()) received = ExactDecimalText(row.bytesReceived.Value());
  // The room must be had before the first character, as the writes below are unchecked.
  // kLongestRow covers whole numbers; the texts of other byte counts come on top, and are empty
  // for exact ones.
  char* const start = file_.Room(kLongestRow + sent.size() + received.size());
  char* out = start;
  // The comma goes before each row but the first, so none trails the last one, which JSON forbids.
  // With no rows the array closes empty.
  if (!firstRow_) *out++ = ',';
  *out++ = '\n';
  firstRow_ = false;
  out = date.PutTo(out);
  out = address.PutTo(out);
  out = Put(out, ",\"bytes_sent\":");
  out = row.bytesSent.exact() ? WriteDecimal(out, row.bytesSent.whole())
                              : std::copy(sent.begin(), sent.end(), out);
  out = Put(out, ",\"bytes_received\":");
  out = row.bytesReceived.exact() ? WriteDecimal(out, row.bytesReceived.whole())
                                  : std::copy(received.begin(), received.end(), out);
  out = WriteDecimal(Put(out, ",\"seconds_sent\":"), row.sendSeconds);
  out = WriteDecimal(Put(out, ",\"seconds_received\":"), row.receiveSeconds);
  out = PutLinks(out, row.links);
  *out++ = '}';
  file_.Added(static_cast<size_t>(out - start));
}

void JsonReport::Finish(const ReportModel& model) {
  std::string text = "\n],\n\"systems\":[";
  for (size_t i = 0; i < model.systems.size(); ++i) {
    text += i == 0 ? "\n" : ",\n";
    text += SystemObject(model, i);
  }
  // TotalsObject closes its own object; the brace added here closes the document.
  text += "\n],\n\"totals\":" + TotalsObject(model) + "}\n";
  file_.Write(text);
  file_.Commit();
}

}  // namespace lumatrak
