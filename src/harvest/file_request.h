#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "harvest/harvest_state.h"
#include "platform/file_system.h"
#include "platform/text_writer.h"
#include "store/node_address.h"
#include "store/system_list.h"

namespace lumatrak {

// Where the file requests found in the log go: the file named by the
// setting ("" is standard output, "NONE" turns the feature off). It is
// opened (created when missing, a trailing Ctrl-Z cut) at the first entry
// and stays open for the harvest; entries reach it at Flush(), which the
// harvest calls before every index save, so a saved index never names a day
// whose entries are not on disk, and a stop before a save only means the
// unsaved days, and their entries, come again in the next run.
class RequestLog {
 public:
  RequestLog(FileSystem& fs, const std::string& name) : fs_(fs), name_(name) {}

  bool off() const { return name_ == "NONE"; }
  void Append(std::string_view entry);
  // Writes the collected entries and forces them to the disk. Throws FatalIoError.
  void Flush();
  // Flushes and closes the file. Throws FatalIoError.
  void Close();

 private:
  FileSystem& fs_;
  const std::string& name_;
  std::optional<TextWriter> writer_;
};

// Ends a pending request. When the line text holds the requested text, one
// entry is appended for the current system, with the size that follows it;
// with no system current nothing is written. Write failures throw FatalIoError.
void FileRequestFollowUp(std::string_view lineText, HarvestState& state, const SystemList& list,
                         RequestLog& log);

// A line text holding "File(s) requested: " makes a request pending, naming
// the line text from its 20th character on. Does nothing for "NONE".
void FileRequestDetect(std::string_view lineText, HarvestState& state, const RequestLog& log);

// Appends the entry "1:234/56.0 requested ABC(123b) on 3/7/94" to the log.
// Failures throw FatalIoError.
void AppendRequestEntry(RequestLog& log, const NodeAddress& address, std::string_view requestedText,
                        std::string_view sizeText, const DateTriple& day);

}  // namespace lumatrak
