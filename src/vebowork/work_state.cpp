/*
 * lock_session reads the clock, takes the lock, checks the broken flag, then the id and age, and
 * hands back lock and pointer together. The pointer is good only while that lock is held.
 */
#include "vebowork/work_state.hpp"

#include <exception>

namespace vebo {

// Remembers how many exceptions are already in flight, so a lock taken during unwinding does not
// count them as its own failure.
WorkLock::WorkLock(WorkState& state)
    : state_(&state), lock_(state.mu_), exceptions_(std::uncaught_exceptions()) {}

WorkLock::WorkLock(WorkLock&& other) noexcept
    : state_(other.state_), lock_(std::move(other.lock_)), exceptions_(other.exceptions_) {}

WorkLock::~WorkLock() {
    // A moved-from lock owns nothing and is skipped. The flag is set while the mutex is still
    // held, since lock_ is released after this body.
    if (lock_.owns_lock() && std::uncaught_exceptions() > exceptions_) state_->broken_ = true;
}

Result<WorkLock> lock_work(WorkState& state) {
    WorkLock lock(state);
    if (lock.broken()) return Err{kStateUnavailable};
    return lock;
}

Result<Session*> session(std::optional<Session>& slot, const std::string& id, WorkClock::time_point now) {
    if (!slot || slot->window_label != id) return Err{"Sessão terminada."};
    // An age of exactly 900 seconds still passes.
    if (now - slot->started > kSessionLifetime) return Err{"Sessão expirada. Inicia outra tarefa."};
    return &*slot;
}

Result<LockedSession> lock_session(WorkState& state, const std::string& id) {
    auto now = state.host.now();  // host code runs outside the lock
    auto lock = lock_work(state);
    if (!lock) return Err{lock.error()};
    auto live = session(lock->slot(), id, now);
    if (!live) return Err{live.error()};
    return LockedSession{std::move(*lock), *live};
}

}  // namespace vebo
