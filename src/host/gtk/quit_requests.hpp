// Requests to quit from outside the app: SIGTERM, SIGHUP and SIGINT, and the end of the desktop
// session (the session bus goes away, or the session manager says the session will end). Each
// ends the app as Ctrl+Q does, so the page first stores what it holds.
#pragma once

#include <gtk/gtk.h>

#include <functional>

namespace vebo {

// Calls `quit` on the main thread at each such request; `app` must be registered (its startup).
// GDBus would otherwise end the process at once when the session bus closes. When the session
// manager asks whether the session may end, `store_now` runs: GTK answers yes at once and may
// quit right after, on its own (the shell's shutdown then lets the page store again, bounded).
void quit_on_outside_requests(GtkApplication* app, std::function<void()> quit, std::function<void()> store_now);

}  // namespace vebo
