#pragma once

#include <string>
#include <string_view>

#include "harvest/harvest_state.h"
#include "platform/file_system.h"
#include "store/node_address.h"
#include "store/system_list.h"

namespace lumatrak {

// Where the file requests found in the log go: the file named by the
// setting ("" is standard output, "NONE" turns the feature off).
struct RequestLog {
  FileSystem& fs;
  const std::string& name;
};

// Ends a pending request. When the line text holds the requested text, one
// entry is appended for the current system, with the size that follows it;
// with no system current nothing is written. Write failures throw FatalIoError.
void FileRequestFollowUp(std::string_view lineText, HarvestState& state, const SystemList& list,
                         const RequestLog& log);

// A line text holding "File(s) requested: " makes a request pending, naming
// the line text from its 20th character on. Does nothing for "NONE".
void FileRequestDetect(std::string_view lineText, HarvestState& state, const RequestLog& log);

// Appends "1:234/56.0 requested ABC(123b) on 3/7/94" and a CR LF, creating
// the file when missing; a Ctrl-Z at its end is cut first. The file is opened
// and closed for each entry. Failures throw FatalIoError.
void AppendRequestEntry(const RequestLog& log, const NodeAddress& address,
                        std::string_view requestedText, std::string_view sizeText,
                        const DateTriple& day);

}  // namespace lumatrak
