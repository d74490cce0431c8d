#include "host/gtk/test_freeze.hpp"

#include <glib-unix.h>

#include <csignal>

namespace vebo {

namespace {

// A world of its own, so nothing of the page's is touched; the page's thread spins all the same.
constexpr const char* kWorld = "vebo-test-freeze";

void run(WebKitWebView* view, const char* script) {
    webkit_web_view_evaluate_javascript(view, script, -1, kWorld, nullptr, nullptr, nullptr, nullptr);
}

gboolean on_freeze(gpointer view) {
    run(WEBKIT_WEB_VIEW(view), "for (;;) {}");
    return G_SOURCE_CONTINUE;
}

gboolean on_freeze_a_while(gpointer view) {
    run(WEBKIT_WEB_VIEW(view), "const end = Date.now() + 20000; while (Date.now() < end) {}");
    return G_SOURCE_CONTINUE;
}

}  // namespace

// Not SIGUSR1: the engine's script runtime in this process suspends its threads with it, and a
// handler of ours there leaves its collector waiting for good.
void freeze_page_on_signals(WebKitWebView* view) {
    g_unix_signal_add(SIGHUP, on_freeze, view);
    g_unix_signal_add(SIGUSR2, on_freeze_a_while, view);
}

}  // namespace vebo
