#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "harvest/harvest_state.h"
#include "platform/file_system.h"
#include "platform/text_writer.h"
#include "store/node_address.h"
#include "store/system_list.h"

namespace lumatrak {

// Where the file requests found in the log go: the file named by the
// setting ("" is standard output, "NONE" turns the feature off). The
// entries of the day being harvested are kept apart until the day is
// stored (CommitDay) or given up (DropDay); the file is opened for
// appending (created when missing, an end-of-file mark cut) at the first
// committed entry and stays open for the harvest. Entries reach the disk at
// Flush(), which the harvest calls before every index save, so a saved
// index never names a day whose entries are not on disk, and a stop before
// a save only means the unsaved days, and their entries, come again.
class RequestLog {
 public:
  RequestLog(FileSystem& fs, const std::string& name) : fs_(fs), name_(name) {}

  bool off() const { return name_ == "NONE"; }
  // Adds an entry to the day being harvested.
  void Append(std::string_view entry);
  // The day is stored: its entries go to the file.
  void CommitDay();
  // The day is not stored after all: its entries are forgotten.
  void DropDay() { day_.clear(); }
  // The day's entries, taken away for another RequestLog to add (AddTaken):
  // the one that writes the file on the store's own thread.
  std::string TakeDay() { return std::exchange(day_, std::string()); }
  void AddTaken(std::string_view entries) { day_.append(entries); }
  // Opens the file now, as the first CommitDay with entries would.
  void Open();
  bool opened() const { return writer_.has_value(); }
  // Commits the day, writes the entries and forces them to the disk, with
  // the directory entry of a file this run created. Throws FatalIoError.
  void Flush();
  // Flushes and closes the file. Throws FatalIoError.
  void Close();

 private:
  FileSystem& fs_;
  const std::string& name_;
  std::string day_;  // the day's entries, each with its line end
  std::optional<TextWriter> writer_;
  bool created_ = false;  // the file's directory entry is not yet synced
};

// Ends a pending request. When the line text holds the requested text, one
// entry is appended for the current system, with the size that follows it;
// with no system current nothing is written. Write failures throw FatalIoError.
void FileRequestFollowUp(std::string_view lineText, HarvestState& state, const SystemList& list,
                         RequestLog& log);
// The same with the current system's address, or nullptr when none is selected.
void FileRequestFollowUp(std::string_view lineText, HarvestState& state, const NodeAddress* current,
                         RequestLog& log);

// Whether FileRequestFollowUp would make an entry of the pending request,
// given a current system.
bool FollowUpMatches(std::string_view lineText, const HarvestState& state);

// A line text holding "File(s) requested: " makes a request pending, naming
// the line text from its 20th character on. Does nothing for "NONE".
void FileRequestDetect(std::string_view lineText, HarvestState& state, const RequestLog& log);

// The entry "1:234/56.0 requested ABC(123b) on 3/7/94", with its line end.
std::string RequestEntry(const NodeAddress& address, std::string_view requestedText,
                         std::string_view sizeText, const DateTriple& day);

// The entry a pending request makes with the follow-up `lineText` (see
// FollowUpMatches), for `current`.
std::string FollowUpEntry(std::string_view lineText, const HarvestState& state,
                          const NodeAddress& current);

// Appends the entry "1:234/56.0 requested ABC(123b) on 3/7/94" to the log.
// Failures throw FatalIoError.
void AppendRequestEntry(RequestLog& log, const NodeAddress& address, std::string_view requestedText,
                        std::string_view sizeText, const DateTriple& day);

}  // namespace lumatrak
