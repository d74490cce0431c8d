// State of the task browser: the one optional session behind one lock, the process-wide
// counter of window numbers and tickets, and the clock and waits the commands use.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/result.hpp"

namespace vebo {

using WorkClock = std::chrono::steady_clock;

// Window numbers and approval tickets come from this one sequence, so no two labels and
// no two tickets of one run are equal.
inline std::atomic<std::uint64_t> NEXT{1};
inline std::uint64_t draw_next() { return NEXT.fetch_add(1); }

inline constexpr std::chrono::seconds kSessionLifetime{900};

struct PendingAction {
    std::string action;  // "click" or "fill"
    std::string value;   // the text of a fill; at most 4,000 bytes
    json observation;    // the observation the action was prepared on
    std::uint64_t ticket = 0;
    std::uint64_t target = 0;   // index into observation["elements"]
    std::uint64_t version = 0;  // the page version when prepared
};

struct Session {
    std::string window_label;  // "work-<n>", also the id the page passes
    std::vector<std::string> allowed_origins;
    std::optional<json> observation;
    std::optional<PendingAction> pending;
    std::vector<std::string> history;  // latest 50 page addresses, oldest first
    std::string load_failure;  // why the current page could not be loaded; empty when it was
    WorkClock::time_point started;
    std::uint64_t version = 0;  // raised by every page change
    std::uint64_t watch = 0;    // the mark of the approved action whose requests are counted; 0: none
    std::uint32_t watched_requests = 0;  // requests begun under `watch` and not yet ended
    std::uint32_t actions = 0;  // approved actions let through to the page
    bool busy = false;          // an action waits for its decision or runs
    bool loaded = false;        // the current page has finished loading
    bool going_back = false;    // the next page change is the back step we asked for
};

// The task browser's clock and waits; tests replace them. Its windows are the host's
// (App::task_windows).
struct WorkHost {
    std::function<WorkClock::time_point()> now = [] { return WorkClock::now(); };
    std::function<void(std::chrono::milliseconds)> sleep = [](std::chrono::milliseconds d) {
        std::this_thread::sleep_for(d);
    };
    std::chrono::milliseconds answer_wait{8000};  // how long a page-script answer may take
};

class WorkLock;

// The task browser's state object: at most one session.
class WorkState {
public:
    WorkHost host;

private:
    friend class WorkLock;
    std::mutex mu_;
    bool broken_ = false;  // a holder failed while holding the lock: no one trusts the slot again
    std::optional<Session> slot_;
};

// Holds the WorkState lock; marks it broken when an exception leaves while it is held.
class WorkLock {
public:
    explicit WorkLock(WorkState& state);
    WorkLock(WorkLock&& other) noexcept;
    WorkLock& operator=(WorkLock&&) = delete;
    ~WorkLock();

    bool broken() const { return state_->broken_; }
    std::optional<Session>& slot() { return state_->slot_; }

private:
    WorkState* state_;
    std::unique_lock<std::mutex> lock_;
    int exceptions_;
};

inline constexpr const char* kStateUnavailable = "Estado indisponível.";

// The lock, or "Estado indisponível." when it is broken.
Result<WorkLock> lock_work(WorkState& state);

// The live session under `id`; it stays in the slot either way.
Result<Session*> session(std::optional<Session>& slot, const std::string& id, WorkClock::time_point now);

// The lock and the live session under `id`, for the commands that need both.
struct LockedSession {
    WorkLock lock;
    Session* session;
};
Result<LockedSession> lock_session(WorkState& state, const std::string& id);

}  // namespace vebo
