#pragma once

#include <string_view>

#include "harvest/day_tally.h"
#include "store/system_list.h"

namespace lumatrak {

// A "-R: " line text ("xxx-R: 500b, 1:02:03, ..."): adds its byte count to
// the current system's bytesReceived and its duration (at least 1 second) to
// receiveSeconds. A line of another shape, a line while no system is current,
// and a line whose seconds would leave 32 bits for the day change nothing.
void AddReceivedLine(SystemList& list, std::string_view lineText);

// The same for a "-S: " line, adding to bytesSent and sendSeconds.
void AddSentLine(SystemList& list, std::string_view lineText);

enum class TransferDirection { kReceived, kSent };

// The harvest's AddReceivedLine and AddSentLine: books the line text
// line.substr(textStart) on the tally's current system. The usual line is
// read without the general number readers, and the same bytes come of it.
void BookTransferLine(DayTally& tally, std::string_view line, size_t textStart,
                      TransferDirection direction);

// Whether BookTransferLine would book the line on a system with no seconds
// yet: whether it reads as a transfer at all.
bool IsBookableTransferLine(std::string_view line, size_t textStart);

}  // namespace lumatrak
