// Opening an address with the desktop's default handler for its scheme, and hearing when
// that handler fails. Main thread.
#pragma once

#include <functional>
#include <string>

#include "host/result.hpp"

namespace vebo {

// How long a handler may take to fail; one still running by then has started (a browser
// normally keeps running, or hands the address to a running one and exits at once).
inline constexpr unsigned kHandlerStartLimitMs = 3000;

// Starts the default handler for `uri`'s scheme and calls `done` once on the main thread:
// null when it started (or exited successfully), else an error that names the handler and
// says what it wrote on its error output and how it ended.
void open_with_default_handler(const std::string& uri, std::function<void(Result<json>)> done);

}  // namespace vebo
