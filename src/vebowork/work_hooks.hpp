// What a task window reports, on the main thread. Each hook finds the session by the
// window's own label, so a late event of an old window never touches a newer session.
#pragma once

#include <string>

#include "host/app.hpp"
#include "vebowork/work_state.hpp"

namespace vebo {

// A navigation of any frame: allowed only to the live session's allowed origins.
bool navigation_allowed(App& app, const std::string& label, const std::string& address);
// The main frame moved to `address`: a new page version; the page is loading again unless
// the move stayed within the document.
void page_changed(App& app, const std::string& label, const std::string& address, bool same_document);
void page_loaded(App& app, const std::string& label, bool finished);
// The page at `address` could not be loaded: reading it says so, with the engine's reason,
// until the main frame moves to another page.
void page_load_failed(App& app, const std::string& label, const std::string& address, const std::string& reason);
// A request of the page began or ended; only those begun while an approved action is watched
// are counted, under that action's mark.
std::uint64_t request_started(App& app, const std::string& label);
void request_ended(App& app, const std::string& label, std::uint64_t mark);
// The window is gone: its session ends with it.
void window_destroyed(App& app, const std::string& label);

// The hooks of the task window `label`.
TaskWindowHooks task_window_hooks(App& app, const std::string& label);

}  // namespace vebo
