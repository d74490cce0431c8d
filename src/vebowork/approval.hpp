// Two-phase actions: nothing is clicked or typed without the user's approval of that very
// action on that very page.
#pragma once

#include <string>
#include <vector>

#include "host/result.hpp"
#include "vebowork/work_state.hpp"

namespace vebo {

// Whether the action may be proposed on this element of this observation: no clicks on
// payment pages, in sensitive forms, or towards sites outside the allowed ones.
Result<std::monostate> check_click(const json& observation, const json& element,
                                   const std::vector<std::string>& allowed_origins, const std::string& action);

// Takes the pending action out of the session when the ticket is its own, approved, and
// the page unchanged and loaded; counts it as let through.
Result<PendingAction> consume_approval(Session& session, std::uint64_t ticket, bool approve);

}  // namespace vebo
