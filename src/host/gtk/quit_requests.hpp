// Requests to quit from outside the app: SIGTERM, SIGHUP and SIGINT, and the end of the desktop
// session (the session bus goes away). Each ends the app as Ctrl+Q does, so the page first
// stores what it holds.
#pragma once

#include <gio/gio.h>

#include <functional>

namespace vebo {

// Calls `quit` on the main thread at each such request; `app` must be registered (its startup).
// GDBus would otherwise end the process at once when the session bus closes.
void quit_on_outside_requests(GApplication* app, std::function<void()> quit);

}  // namespace vebo
