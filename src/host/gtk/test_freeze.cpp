#include "host/gtk/test_freeze.hpp"

#include <glib-unix.h>

#include <csignal>
#include <cstdlib>
#include <string>

namespace vebo {

namespace {

// A world of its own, so nothing of the page's is touched; the page's thread spins all the same.
constexpr const char* kWorld = "vebo-test-freeze";

void run(WebKitWebView* view, const std::string& script) {
    webkit_web_view_evaluate_javascript(view, script.c_str(), -1, kWorld, nullptr, nullptr, nullptr, nullptr);
}

// Memory the stuck page holds and writes (so every page of it is resident) before it spins; the
// page's document may bound the spin (its worlds share the DOM).
std::string stuck_script() {
    const char* megabytes = g_getenv("VEBO_TEST_STUCK_PAGE_MB");
    const unsigned long held = megabytes ? std::strtoul(megabytes, nullptr, 10) : 0;
    // A block of its own: names declared at the top would clash at the next signal.
    return "{ const held = [];"
           "for (let mb = 0; mb < " + std::to_string(held) + "; mb += 10) held.push(new Uint8Array(10485760).fill(1));"
           "const seconds = Number(document.documentElement.dataset.vbTestStuckSeconds) || Infinity;"
           "const end = Date.now() + seconds * 1000;"
           "while (Date.now() < end) {} }";
}

gboolean on_freeze(gpointer view) {
    run(WEBKIT_WEB_VIEW(view), stuck_script());
    return G_SOURCE_CONTINUE;
}

}  // namespace

// Not SIGUSR1: the engine's script runtime in this process suspends its threads with it, and a
// handler of ours there leaves its collector waiting for good. SIGHUP, SIGTERM and SIGINT quit.
void freeze_page_on_signals(WebKitWebView* view) { g_unix_signal_add(SIGUSR2, on_freeze, view); }

}  // namespace vebo
