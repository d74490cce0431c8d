// The main window: show, focus, hide and toggle. Safe to call from any thread; the work
// is queued on the main thread. Failures are silent.
#pragma once

#include <string>

#include "host/app.hpp"
#include "host/builder.hpp"

namespace vebo {

void show_main_window(App& app);
void toggle_main_window(App& app);

// Window-event hook: a close request on "main" hides it instead; other windows close.
bool main_window_event(App& app, const std::string& label, WindowEvent event);

}  // namespace vebo
