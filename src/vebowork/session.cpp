// The task-browser session: starting and stopping it, and the hooks of its window.
#include <algorithm>

#include "vebowork/origin.hpp"
#include "vebowork/work_commands.hpp"
#include "vebowork/work_hooks.hpp"
#include "vebowork/work_rules.hpp"

namespace vebo {

namespace {

constexpr std::size_t kMaxSites = 8;
constexpr std::size_t kHistoryLimit = 50;

bool allowed(const Session& s, const std::string& origin) {
    return std::find(s.allowed_origins.begin(), s.allowed_origins.end(), origin) != s.allowed_origins.end();
}

// The session under `label` if the lock is sound and the session live; hooks stay silent
// otherwise.
template <class F>
void with_live_session(App& app, const std::string& label, F change) {
    auto live = lock_session(work_state(app), label);
    if (live) change(*live->session);
}

}  // namespace

// Fails closed: an address without a public origin, an unusable lock or a session that is gone all
// answer false.
bool navigation_allowed(App& app, const std::string& label, const std::string& address) {
    auto origin = public_origin(address);
    if (!origin) return false;
    auto live = lock_session(work_state(app), label);
    return live && allowed(*live->session, *origin);
}

void page_changed(App& app, const std::string& label, const std::string& address, bool same_document) {
    const std::string full = serialised_address(address);
    with_live_session(app, label, [&](Session& s) {
        s.observation.reset();
        ++s.version;
        // The flag covers one change only: it is read and cleared together, or the next ordinary
        // navigation would pop an entry instead of adding one.
        const bool going_back = s.going_back;
        s.going_back = false;
        // A move within the document leaves loaded as it is; clearing it there would keep
        // wait_settled from counting a quiet poll until another load report came.
        if (!same_document) {
            s.loaded = false;
            s.load_failure.clear();
        }
        if (going_back) {
            // With A, B in the history, going back to A drops B and leaves A on top, so nothing is
            // pushed.
            if (!s.history.empty()) s.history.pop_back();
        } else if (s.history.empty() || s.history.back() != full) {
            s.history.push_back(full);
            // One entry is added per call, so dropping a single oldest one keeps the size at 50:
            // the 51st push removes the first.
            if (s.history.size() > kHistoryLimit) s.history.erase(s.history.begin());
        }
    });
}

void page_loaded(App& app, const std::string& label, bool finished) {
    with_live_session(app, label, [&](Session& s) { s.loaded = finished; });
}

void page_load_failed(App& app, const std::string& label, const std::string& address, const std::string& reason) {
    with_live_session(app, label, [&](Session& s) {
        s.load_failure = "Não foi possível carregar a página " + serialised_address(address) + ": " + reason;
    });
}

// The mark handed out belongs to the watch in force now, and the caller gives it back to
// request_ended; 0 means the request was not counted.
std::uint64_t request_started(App& app, const std::string& label) {
    std::uint64_t mark = 0;
    with_live_session(app, label, [&](Session& s) {
        if (s.watch == 0) return;
        ++s.watched_requests;
        mark = s.watch;
    });
    return mark;
}

void request_ended(App& app, const std::string& label, std::uint64_t mark) {
    with_live_session(app, label, [&](Session& s) {
        // An end from an earlier action's watch, or from before any, counts for nothing.
        if (mark != 0 && mark == s.watch && s.watched_requests > 0) --s.watched_requests;
    });
}

// The label is compared because a late report from an old window may arrive when a newer session
// already fills the slot.
void window_destroyed(App& app, const std::string& label) {
    auto lock = lock_work(work_state(app));
    if (!lock) return;
    auto& slot = lock->slot();
    if (slot && slot->window_label == label) slot.reset();
}

// The hooks hold the app by reference and the label by value, so the app must outlive the window
// while the label need not outlive this call.
TaskWindowHooks task_window_hooks(App& app, const std::string& label) {
    TaskWindowHooks hooks;
    hooks.navigation = [&app, label](const std::string& address) { return navigation_allowed(app, label, address); };
    hooks.page_changed = [&app, label](const std::string& address, bool same_document) {
        page_changed(app, label, address, same_document);
    };
    hooks.page_load = [&app, label](bool finished) { page_loaded(app, label, finished); };
    hooks.load_failed = [&app, label](const std::string& address, const std::string& reason) {
        page_load_failed(app, label, address, reason);
    };
    hooks.request_started = [&app, label] { return request_started(app, label); };
    hooks.request_ended = [&app, label](std::uint64_t mark) { request_ended(app, label, mark); };
    // A task is one window with no downloads.
    hooks.new_window = [] { return false; };
    hooks.download = [] { return false; };
    hooks.destroyed = [&app, label] { window_destroyed(app, label); };
    return hooks;
}

// Checks its input without the lock, claims the slot, builds the window with the lock released,
// then looks again whether the session is still there.
Result<json> work_start(App& app, const Caller& caller, const std::string& url, const std::vector<std::string>& sites) {
    if (!from_main(caller)) return Err{kMainOnly};
    auto start_origin = public_origin(url);
    if (!start_origin) return Err{start_origin.error()};
    if (sites.size() > kMaxSites) return Err{"Escolhe até oito sites por tarefa."};
    std::vector<std::string> origins;
    for (const auto& site : sites) {
        auto origin = public_origin(site);
        if (!origin) return Err{origin.error()};
        origins.push_back(*origin);
    }
    // The sites need not name the start origin; it joins the list once, since otherwise
    // navigation_allowed would refuse the first page.
    if (std::find(origins.begin(), origins.end(), *start_origin) == origins.end()) origins.push_back(*start_origin);

    auto& state = work_state(app);
    const std::string label = "work-" + std::to_string(draw_next());
    const auto now = state.host.now();
    {
        auto lock = lock_work(state);
        if (!lock) return Err{lock.error()};
        // Tested and filled under one lock, so of two starts at once only one gets the slot.
        if (lock->slot()) return Err{"Termina a sessão anterior primeiro."};
        Session s;
        s.window_label = label;
        s.allowed_origins = std::move(origins);
        s.started = now;
        lock->slot() = std::move(s);
    }

    // The session exists before the window, so the hooks find it from the first load on.
    TaskWindowSpec spec{label, serialised_address(url), "VeboWork · Browser da tarefa", 1100, 760};
    TaskWindows& windows = app.task_windows;
    // A missing callback becomes an error here, so it goes through the same release of the slot as
    // a failed build and does not leave it occupied.
    Status built = windows.build_window ? windows.build_window(spec, task_window_hooks(app, label))
                                        : Status(Err{kNoTaskWindows});
    if (!built) {
        auto lock = lock_work(state);
        if (!lock) return Err{lock.error()};
        // Only this window's session: a stop and a new start may have come in meanwhile.
        if (lock->slot() && lock->slot()->window_label == label) lock->slot().reset();
        return Err{built.error()};
    }
    if (auto live = lock_session(state, label)) return json(label);
    else if (live.error() == kStateUnavailable) return Err{kStateUnavailable};
    // Stopped, or its window destroyed, while the window was being built.
    if (windows.close_window) windows.close_window(label);
    return Err{"Sessão parada."};
}

// Without an id it ends whatever session there is; an id that does not match ends nothing and
// still succeeds.
Result<json> work_stop(App& app, const Caller& caller, const std::optional<std::string>& id) {
    if (!from_main(caller)) return Err{kMainOnly};
    auto& state = work_state(app);
    std::optional<std::string> ended;
    {
        auto lock = lock_work(state);
        if (!lock) return Err{lock.error()};
        auto& slot = lock->slot();
        if (slot && (!id || slot->window_label == *id)) {
            ended = slot->window_label;
            slot.reset();
        }
    }
    // Done after the lock is released, because closing may run window_destroyed, which takes it
    // again; that call then finds the slot empty or another label in it.
    if (ended && window_exists(app, *ended) && app.task_windows.close_window) {
        auto closed = app.task_windows.close_window(*ended);
        if (!closed) return Err{closed.error()};
    }
    return json(nullptr);
}

}  // namespace vebo
