/*
 * Makes sure a quit callback runs once although the page's answer and a timer both may trigger it,
 * and lets several askers share one such wait.
 */
#include "host/quit_after_page.hpp"

#include <memory>
#include <utility>

namespace vebo {

void quit_after_page(const PageBeforeQuit& page, std::chrono::milliseconds bound, std::function<void(bool answered)> quit) {
    // Shared, because the timer and the page each keep a copy of `once`.
    auto pending = std::make_shared<std::function<void(bool)>>(std::move(quit));
    auto once = [pending](bool answered) {
        if (!*pending) return;
        // Emptied before the call, so a second trigger during `run` finds nothing.
        auto run = std::exchange(*pending, nullptr);
        run(answered);
    };
    // The bound first: a page that answers at once has quit before it.
    page.after(bound, [once] { once(false); });
    page.ask(once);
}

void after_page_stored(PageStoreForQuit& store, const PageBeforeQuit& page, std::chrono::milliseconds bound,
                       std::function<void(bool answered)> then) {
    if (store.done) return then(store.answered);
    store.waiting.push_back(std::move(then));
    if (store.waiting.size() > 1) return;
    quit_after_page(page, bound, [&store](bool answered) {
        // Set before the waiters run, so one that asks again is answered at once.
        store.done = true;
        store.answered = answered;
        for (auto& next : std::exchange(store.waiting, {})) next(answered);
    });
}

}  // namespace vebo
