/*
 * Answers the sync with null, whoever calls, and changes nothing.
 */
#include "lib/window_chrome.hpp"

namespace vebo {

Result<json> sync_window_chrome(App&, const Caller&) { return json(nullptr); }

}  // namespace vebo
