// An approved action's effect outlasts its click: the requests its handlers send and the page
// it opens. The action's reply waits for those to end, within a bound, so that neither the
// agent's next step nor the end of the task cuts them off.
#pragma once

#include <cstdint>
#include <string>

#include "vebowork/work_state.hpp"

namespace vebo {

// From here on, the requests the page begins are counted under `mark` (not 0).
void watch_requests(Session& session, std::uint64_t mark);
// Stops counting; later ends of requests begun under the old mark count for nothing.
void end_watch(Session& session);

// Waits until the watched requests have ended and the page is loaded, and have stayed so for
// a short quiet spell (which catches a request or navigation the page reports late); gives up
// after about 2.5 s. True when the page settled; false when time ran out or the session ended.
bool wait_settled(WorkState& state, const std::string& id);

}  // namespace vebo
