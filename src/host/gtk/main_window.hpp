// The main window: show, focus, hide, its close request and its quit key. show and hide
// are safe to call from any thread (the work is queued on the main thread); the rest
// runs on the main thread. Failures are silent.
#pragma once

#include <string>

#include "host/app.hpp"
#include "host/builder.hpp"
#include "host/desktop.hpp"

namespace vebo {

void show_main_window(App& app);
void hide_main_window(App& app);
// Shown and not minimised.
bool main_window_on_screen();

// Window-event hook: a close request on "main" goes to `handlers` (which hide it, or
// quit); other windows close.
bool main_window_event(App& app, const std::string& label, WindowEvent event, const DesktopHandlers& handlers);

// Ctrl+Q in the main window goes to the shortcut handler.
void bind_quit_key(App& app, const DesktopHandlers& handlers);

}  // namespace vebo
