#pragma once

#include "harvest/binkd/binkd_sessions.h"
#include "harvest/day_links.h"

namespace lumatrak {

// Books what a session's done line, or a call that found nobody, adds to
// its system's figures of the day. An outcome without an address books
// nothing: there is no system to book it on.
void BookSessionOutcome(const SessionOutcome& outcome, DayLinks& links);

}  // namespace lumatrak
