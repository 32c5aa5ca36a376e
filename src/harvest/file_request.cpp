/*
 * Turns a request line of the log and the line after it into one entry of the request log.
 * FileRequestDetect leaves the requested text in HarvestState, and the next follow-up call uses it
 * up: when its line repeats the text, the entry joins the day's entries in memory. CommitDay hands
 * these to the file and Flush forces them to the disk, so a day dropped before its commit leaves
 * nothing there.
 */
#include "harvest/file_request.h"

#include "platform/text_writer.h"
#include "text/date.h"
#include "text/text.h"

namespace lumatrak {
namespace {

constexpr std::string_view kRequestLabel = "File(s) requested: ";
// The requested text starts at the 20th character of the line text, where it
// follows the label when the label begins the line.
constexpr size_t kRequestedTextStart = 19;

// The size after the requested text: two characters (" (") are passed over,
// and the size runs up to and including its "b".
std::string_view SizeText(std::string_view lineText, size_t end_of_request) {
  // With "ABC (123b)" and the request "ABC", end_of_request is 3 and start 5; the rest is "123b)",
  // whose "b" at 3 gives "123b".
  const size_t start = end_of_request + 2;
  if (start >= lineText.size()) return {};
  const std::string_view rest = lineText.substr(start);
  const size_t b = rest.find('b');
  return b == std::string_view::npos ? std::string_view() : rest.substr(0, b + 1);
}

}  // namespace

void FileRequestFollowUp(std::string_view lineText, HarvestState& state, const SystemList& list,
                         RequestLog& log) {
  const SystemTotals* current = list.current();
  FileRequestFollowUp(lineText, state, current == nullptr ? nullptr : &current->address, log);
}

void FileRequestFollowUp(std::string_view lineText, HarvestState& state, const NodeAddress* current,
                         RequestLog& log) {
  if (!state.requestPending) return;
  // Cleared before the checks below, so a request has one line to be followed up in, matching or
  // not.
  state.requestPending = false;
  const std::string& requested = state.requestedText;
  // An empty text would be found at 0 in any line.
  if (requested.empty()) return;
  const size_t at = lineText.find(requested);
  if (at == std::string_view::npos) return;
  // A follow-up with no system to name is dropped with its request.
  if (current == nullptr) return;
  AppendRequestEntry(log, *current, requested, SizeText(lineText, at + requested.size()),
                     state.currentDay);
}

bool FollowUpMatches(std::string_view lineText, const HarvestState& state) {
  return state.requestPending && !state.requestedText.empty() &&
         lineText.find(state.requestedText) != std::string_view::npos;
}

void FileRequestDetect(std::string_view lineText, HarvestState& state, const RequestLog& log) {
  if (log.off()) return;
  if (lineText.find(kRequestLabel) == std::string_view::npos) return;
  state.requestPending = true;
  if (lineText.size() > kRequestedTextStart) {
    state.requestedText.assign(lineText.substr(kRequestedTextStart));
  } else {
    state.requestedText.clear();
  }
}

void RequestLog::Append(std::string_view entry) {
  day_.append(entry);
  day_.append("\r\n");
}

void RequestLog::Open() {
  if (!writer_) writer_.emplace(AppendTextFile(fs_, name_, &created_));
}

void RequestLog::CommitDay() {
  // Returning before Open() keeps a harvest without requests from creating the file here.
  if (day_.empty()) return;
  Open();
  writer_->Write(day_);
  day_.clear();
}

void RequestLog::Flush() {
  CommitDay();
  if (!writer_) return;
  writer_->Sync();
  // A new file's name needs its directory synced as well, once: later flushes skip it.
  if (created_) {
    fs_.SyncDirectoryOf(name_);
    created_ = false;
  }
}

void RequestLog::Close() {
  // With entries waiting but no writer yet, Flush() opens one through CommitDay(), so writer_ is
  // set for the close below.
  if (!writer_ && day_.empty()) return;
  Flush();
  writer_->Close();
  writer_.reset();
}

std::string RequestEntry(const NodeAddress& address, std::string_view requestedText,
                         std::string_view sizeText, const DateTriple& day) {
  std::string entry;
  entry.append(IntToText(address.zone));
  entry.push_back(':');
  entry.append(IntToText(address.net));
  entry.push_back('/');
  entry.append(IntToText(address.node));
  entry.push_back('.');
  entry.append(IntToText(address.point));
  entry.append(" requested ");
  entry.append(requestedText);
  entry.push_back('(');
  entry.append(sizeText);
  entry.append(") on ");
  entry.append(DateText(day));
  entry.append("\r\n");
  return entry;
}

std::string FollowUpEntry(std::string_view lineText, const HarvestState& state,
                          const NodeAddress& current) {
  const std::string& requested = state.requestedText;
  // The text must be in the line, as FollowUpMatches checks: for an absent one, at is npos and
  // adding the size wraps round to a small offset.
  const size_t at = lineText.find(requested);
  return RequestEntry(current, requested, SizeText(lineText, at + requested.size()),
                      state.currentDay);
}

void AppendRequestEntry(RequestLog& log, const NodeAddress& address, std::string_view requestedText,
                        std::string_view sizeText, const DateTriple& day) {
  // RequestEntry has ended the line already; Append would add a second line end.
  log.AddTaken(RequestEntry(address, requestedText, sizeText, day));
}

}  // namespace lumatrak
