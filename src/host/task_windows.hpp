// The task windows service: plain browser windows with no bridge, built by the GTK layer
// (install_host_services) and driven by the task browser without knowing GTK. Tests set
// fakes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "host/result.hpp"

namespace vebo {

using Status = Result<Done>;

// What a task window reports. The GTK layer calls these on the main thread.
struct TaskWindowHooks {
    std::function<bool(const std::string& address)> navigation;  // any frame: allow?
    // A page change of the main frame; same-document changes keep the page loaded.
    std::function<void(const std::string& address, bool same_document)> page_changed;
    std::function<void(bool finished)> page_load;
    // The main frame's page at `address` could not be loaded; `reason` is the engine's text.
    // A load stopped on purpose (cancelled, refused by the navigation policy) is not reported.
    std::function<void(const std::string& address, const std::string& reason)> load_failed;
    // A request of the page (any frame, any kind) began: the answer is the mark its end
    // reports back, 0 when no one is watching the page's requests.
    std::function<std::uint64_t()> request_started;
    std::function<void(std::uint64_t mark)> request_ended;
    std::function<bool()> new_window;  // allow?
    std::function<bool()> download;    // allow?
    std::function<void()> destroyed;
};

struct TaskWindowSpec {
    std::string label;
    std::string url;
    std::string title;
    int width = 0;
    int height = 0;
};

// Each operation may be called from any thread but the main one and never while holding a
// lock, except run_page_script and post_page_script, which only queue.
struct TaskWindows {
    // Builds the window with its hooks and waits until it exists, or gives the error.
    std::function<Status(const TaskWindowSpec&, TaskWindowHooks)> build_window;
    std::function<bool(const std::string& label)> window_exists;
    std::function<Status(const std::string& label)> close_window;  // as its close button does
    std::function<void(const std::string& label)> focus_window;
    // Queues the script in the page script's own script world of the window's page; `done`
    // runs once on the main thread with the completion value as JSON text, or "" when it
    // threw or gave nothing. `done` is dropped without a call when the window is gone.
    std::function<Status(const std::string& label, const std::string& script,
                         std::function<void(std::string)> done)>
        run_page_script;
    std::function<Status(const std::string& label, const std::string& script)> post_page_script;
};

}  // namespace vebo
