#include "host/quit_after_page.hpp"

#include <memory>
#include <utility>

namespace vebo {

void quit_after_page(const PageBeforeQuit& page, std::chrono::milliseconds bound, std::function<void()> quit) {
    auto pending = std::make_shared<std::function<void()>>(std::move(quit));
    auto once = [pending] {
        if (!*pending) return;
        auto run = std::exchange(*pending, nullptr);
        run();
    };
    // The bound first: a page that answers at once has quit before it.
    page.after(bound, once);
    page.ask(once);
}

}  // namespace vebo
