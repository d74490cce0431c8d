// Task-browser windows on GTK and WebKit: the window operations the task browser's
// commands use, and the page script's own script world.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "host/app.hpp"

namespace vebo {

// Fills `app.task_windows`. Call once at start-up, before the first command; task windows
// are built on first use.
void install_task_windows(App& app);

// Runs `script` in the page script's isolated world of `view` (the page's DOM, its own
// built-ins, no access to the page's functions). `done` runs once, on the main thread,
// with the completion value as JSON text, or "" when it threw or gave no value.
// Main thread only.
void run_in_task_world(WebKitWebView* view, const std::string& script, std::function<void(std::string)> done);

}  // namespace vebo
