// Quitting lets the main page store what it still holds (a draft typed a moment before Ctrl+Q)
// before its process ends: the page is asked, and the quit goes on at its answer or once a bound
// has passed, whichever comes first, so a frozen or lost page never holds it up. Main thread.
#pragma once

#include <chrono>
#include <functional>
#include <vector>

namespace vebo {

struct PageBeforeQuit {
    // Asks the page to store what it holds; calls `done(true)` when it has answered (or there is
    // no page to ask), `done(false)` at once when it is known not to answer.
    std::function<void(std::function<void(bool answered)> done)> ask;
    // Calls `due` once `wait` has passed.
    std::function<void(std::chrono::milliseconds wait, std::function<void()> due)> after;
};

// Ample for a busy page to write a draft and its copy, and still short for a quit to wait.
inline constexpr std::chrono::milliseconds kPageQuitBound{1000};

// Runs `quit` once: at the page's answer (`answered` true), or when `bound` has passed (false).
void quit_after_page(const PageBeforeQuit& page, std::chrono::milliseconds bound, std::function<void(bool answered)> quit);

// The page's store for the one quit of a run, which more than one path may ask for (the app's own
// quit, and the toolkit quitting by itself as the desktop session ends).
struct PageStoreForQuit {
    bool done = false;
    bool answered = false;
    std::vector<std::function<void(bool answered)>> waiting;
};

// Runs `then` once the page has stored what it holds for the quit: the first asker starts the
// store (quit_after_page), later ones wait for that same store, and once it is done `then` runs
// at once. `store` must outlive the wait.
void after_page_stored(PageStoreForQuit& store, const PageBeforeQuit& page, std::chrono::milliseconds bound,
                       std::function<void(bool answered)> then);

}  // namespace vebo
