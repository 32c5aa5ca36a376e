/*
 * Turns the summed store into metrics text, one family after another. PrometheusText first makes
 * each link's escaped label, then goes through the links once per family, because the format wants
 * the lines of a family together. Labels, system totals and link figures are matched by index
 * alone, so their order must stay the same. A Family writes its heading lines when it is made and
 * its samples after them, into the one output string they share.
 */
#include "report/prometheus_text.h"

#include <chrono>
#include <cstddef>
#include <vector>

#include "report/calendar.h"
#include "report/exact_decimal.h"
#include "store/link_figures.h"

namespace lumatrak {
namespace {

// One metric family: its lines, then its samples, one per link or per
// link and label set.
class Family {
 public:
  // Writes the heading at once, so it stands even when no sample follows. The help text goes out
  // unescaped and so must hold no backslash or line feed; the name is kept as a pointer and must
  // outlive the family, as a literal does.
  Family(std::string& out, const char* name, const char* type, const char* help)
      : out_(out), name_(name) {
    out_.append("# HELP ").append(name).append(" ").append(help).append("\n");
    out_.append("# TYPE ").append(name).append(" ").append(type).append("\n");
  }

  // labels: the text between the braces, already escaped; empty for none.
  void Sample(std::string_view labels, std::string_view value) {
    // With the label link="2:5020/1" and the value 1536 the name is followed by {link="2:5020/1"}
    // 1536; empty labels leave out the braces too.
    out_.append(name_);
    if (!labels.empty()) out_.append("{").append(labels).append("}");
    out_.append(" ").append(value).append("\n");
  }

 private:
  std::string& out_;
  const char* name_;
};

std::string Count(uint64_t value) { return std::to_string(value); }
// Needed for day starts: a day before 1970 has a negative Unix time, which as uint64_t would come
// out as a huge number.
std::string Count(int64_t value) { return std::to_string(value); }

}  // namespace

std::string PrometheusLabelValue(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    if (c == '\\') {
      escaped += "\\\\";
    } else if (c == '"') {
      escaped += "\\\"";
    } else if (c == '\n') {
      escaped += "\\n";
    } else {
      escaped += c;
    }
  }
  return escaped;
}

int64_t UnixDayStart(const DateTriple& walkDate) {
  using namespace std::chrono;
  // A day past its month's end (2/30) counts on into the next month, as
  // DaySerial counts it.
  const sys_days first{year{IsoYear(walkDate.year)} / month{walkDate.month} / day{1}};
  // In a year without a leap day 2/30 is February 1 plus 29 days, which is March 2.
  const sys_days date = first + days{walkDate.day - 1};
  // Widened before multiplying, as later days in 2038 and after pass 32 bits; January 1, 2000 is
  // day 10957, giving 946684800.
  return int64_t{date.time_since_epoch().count()} * 86400;
}

std::string PrometheusText(const StoreWideSums& sums) {
  // The label of each link, made once for the many families.
  std::vector<std::string> links;
  links.reserve(sums.systems.size());
  for (const SystemTotals& system : sums.systems) {
    links.push_back("link=\"" + PrometheusLabelValue(FormatNodeAddress(system.address)) + "\"");
  }
  const size_t count = sums.systems.size();
  // The links may be fewer than the systems, so the index is checked before the figures are read.
  const auto knows = [&](size_t i, uint8_t group) {
    return i < sums.links.size() && sums.links[i].sums.Knows(group);
  };

  std::string out;
  out.reserve(count * 1024 + 4096);
  {
    Family f(out, "lumatrak_link_sent_bytes_total", "counter",
             "Bytes sent to the link, over every stored day.");
    for (size_t i = 0; i < count; ++i) {
      f.Sample(links[i], ExactDecimalText(sums.systems[i].bytesSent));
    }
  }
  {
    Family f(out, "lumatrak_link_received_bytes_total", "counter",
             "Bytes received from the link, over every stored day.");
    for (size_t i = 0; i < count; ++i) {
      f.Sample(links[i], ExactDecimalText(sums.systems[i].bytesReceived));
    }
  }
  {
    Family f(out, "lumatrak_link_send_seconds_total", "counter",
             "Seconds spent sending to the link, over every stored day.");
    for (size_t i = 0; i < count; ++i) {
      f.Sample(links[i], Count(sums.systems[i].sendSeconds));
    }
  }
  {
    Family f(out, "lumatrak_link_receive_seconds_total", "counter",
             "Seconds spent receiving from the link, over every stored day.");
    for (size_t i = 0; i < count; ++i) {
      f.Sample(links[i], Count(sums.systems[i].receiveSeconds));
    }
  }
  {
    Family f(out, "lumatrak_link_sessions_total", "counter",
             "Sessions with the link by direction (in, out) and result (ok, failed), over the "
             "stored days whose log told them; no sample where none did.");
    for (size_t i = 0; i < count; ++i) {
      // Leaves out all four samples, since a 0 would claim that no session took place.
      if (!knows(i, LinkFigures::kSessions)) continue;
      const LinkSums& s = sums.links[i].sums;
      f.Sample(links[i] + ",direction=\"in\",result=\"ok\"", Count(s.sessionsInOk));
      f.Sample(links[i] + ",direction=\"in\",result=\"failed\"", Count(s.sessionsInFailed));
      f.Sample(links[i] + ",direction=\"out\",result=\"ok\"", Count(s.sessionsOutOk));
      f.Sample(links[i] + ",direction=\"out\",result=\"failed\"", Count(s.sessionsOutFailed));
    }
  }
  {
    Family f(out, "lumatrak_link_calls_unanswered_total", "counter",
             "Calls out to the link that found nobody, over the stored days whose log told "
             "them; no sample where none did.");
    for (size_t i = 0; i < count; ++i) {
      // The sessions group decides here too, so this family and the sessions have samples for the
      // same links.
      if (knows(i, LinkFigures::kSessions))
        f.Sample(links[i], Count(sums.links[i].sums.callsUnanswered));
    }
  }
  {
    Family f(out, "lumatrak_link_files_sent_total", "counter",
             "Files sent to the link, over the stored days whose log told them; no sample "
             "where none did.");
    for (size_t i = 0; i < count; ++i) {
      if (knows(i, LinkFigures::kFiles)) f.Sample(links[i], Count(sums.links[i].sums.filesSent));
    }
  }
  {
    Family f(out, "lumatrak_link_files_received_total", "counter",
             "Files received from the link, over the stored days whose log told them; no "
             "sample where none did.");
    for (size_t i = 0; i < count; ++i) {
      if (knows(i, LinkFigures::kFiles)) {
        f.Sample(links[i], Count(sums.links[i].sums.filesReceived));
      }
    }
  }
  {
    Family f(out, "lumatrak_link_last_seen_timestamp_seconds", "gauge",
             "The last stored day with traffic or a session that ended OK with the link, as the "
             "Unix time of that day's 00:00 UTC.");
    for (size_t i = 0; i < count; ++i) {
      // Asks for no figure group: traffic alone can give a last day seen.
      if (i < sums.links.size() && sums.links[i].lastSeen.valid()) {
        f.Sample(links[i], Count(UnixDayStart(sums.links[i].lastSeen)));
      }
    }
  }
  {
    Family f(out, "lumatrak_last_stored_day_timestamp_seconds", "gauge",
             "The last day the store holds, as the Unix time of that day's 00:00 UTC.");
    // Without a valid day the family is its two heading lines alone.
    if (sums.lastStoredDay.valid()) {
      f.Sample({}, Count(UnixDayStart(sums.lastStoredDay)));
    }
  }
  return out;
}

}  // namespace lumatrak
