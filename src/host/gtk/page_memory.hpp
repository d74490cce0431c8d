// The memory limit of the engine's processes. Under pressure the engine frees its caches, then
// its compiled code; a web process still past the limit is ended, and its window takes the loss
// up as it does a crash (page_process.hpp).
#pragma once

#include <webkit2/webkit2.h>

namespace vebo {

// A web context on `data` whose web processes hold to the limit; the network processes the
// engine starts from then on hold to it too. The caller owns the context.
WebKitWebContext* new_bounded_web_context(WebKitWebsiteDataManager* data);

// Holds the app's web processes to the same limit from this process, even while a page is
// stuck in one long task: one past it is ended, and its window takes the loss up as the
// engine's own ending for memory. Main thread; for the life of the process.
void watch_page_memory();

}  // namespace vebo
