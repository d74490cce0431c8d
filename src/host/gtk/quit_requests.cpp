/*
 * Turns ending signals and the loss of the session bus into calls of `quit`, and the session
 * manager's query into a call of `store_now`. The GLib callbacks reach both functions through heap
 * pointers passed as user data.
 */
#include "host/gtk/quit_requests.hpp"

#include <glib-unix.h>

#include <csignal>
#include <cstdio>

namespace vebo {

namespace {

using Quit = std::function<void()>;

void ask(const Quit& quit, const char* why) {
    std::fprintf(stderr, "vebochat: %s; quitting\n", why);
    std::fflush(stderr);
    quit();
}

gboolean on_signal(gpointer data) {
    ask(*static_cast<Quit*>(data), "asked to end by a signal");
    // Keeps the source installed, so a second signal calls `quit` again.
    return G_SOURCE_CONTINUE;
}

void on_bus_closed(GDBusConnection*, gboolean, GError*, gpointer data) {
    ask(*static_cast<Quit*>(data), "the desktop session ended");
}

void on_query_end(GtkApplication*, gpointer data) {
    std::fprintf(stderr, "vebochat: the desktop session is ending; the page stores what it holds\n");
    std::fflush(stderr);
    (*static_cast<Quit*>(data))();
}

}  // namespace

void quit_on_outside_requests(GtkApplication* app, std::function<void()> quit, std::function<void()> store_now) {
    // Both for the life of the process.
    auto* held = new Quit(std::move(quit));
    auto* store = new Quit(std::move(store_now));
    // GLib runs these callbacks from the main loop, not in signal context, so they may print and
    // allocate.
    for (int sig : {SIGTERM, SIGHUP, SIGINT}) g_unix_signal_add(sig, on_signal, held);
    g_signal_connect(app, "query-end", G_CALLBACK(on_query_end), store);
    // Null without a session bus; the signals still work then.
    if (GDBusConnection* bus = g_application_get_dbus_connection(G_APPLICATION(app))) {
        g_dbus_connection_set_exit_on_close(bus, FALSE);
        g_signal_connect(bus, "closed", G_CALLBACK(on_bus_closed), held);
    }
}

}  // namespace vebo
