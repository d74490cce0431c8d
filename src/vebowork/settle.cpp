/*
 * Counts the requests that belong to one watched action and polls the session until it stays
 * loaded with none in flight.
 */
#include "vebowork/settle.hpp"

#include <chrono>

namespace vebo {

namespace {

constexpr std::chrono::milliseconds kSettlePoll{50};
constexpr int kQuietPolls = 6;    // 300 ms with nothing in flight
constexpr int kSettlePolls = 50;  // 2.5 s at most

}  // namespace

void watch_requests(Session& s, std::uint64_t mark) {
    s.watch = mark;
    s.watched_requests = 0;
}

void end_watch(Session& s) { watch_requests(s, 0); }

bool wait_settled(WorkState& state, const std::string& id) {
    int quiet = 0;
    for (int poll = 0; poll < kSettlePolls; ++poll) {
        state.host.sleep(kSettlePoll);
        auto live = lock_session(state, id);
        if (!live) return false;
        const Session& s = *live->session;
        // A poll that finds work in flight restarts the count, so the six quiet polls must follow
        // one another.
        quiet = s.loaded && s.watched_requests == 0 ? quiet + 1 : 0;
        if (quiet >= kQuietPolls) return true;
    }
    return false;
}

}  // namespace vebo
