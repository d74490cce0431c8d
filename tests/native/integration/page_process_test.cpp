// A view whose web process ends loads its page again, but not for ever.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "host/gtk/page_process.hpp"

namespace {

template <class F>
bool spin_until(F done, std::chrono::milliseconds limit = std::chrono::seconds(15)) {
    // The limit is measured on the steady clock, so slow callbacks count towards it.
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < end) {
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

// The load-changed handler writes these through a raw pointer, so they must outlive the view; the
// window is destroyed before they leave scope.
struct Loads {
    int started = 0;
    int finished = 0;
    // The default 0 matches no load, since started is at least 1 when it is compared.
    int end_at_start = 0;  // the load whose start ends the process again
};

TEST(PageProcess, ALostPageLoadsAgainButAPageLostWhileLoadingIsLeft) {
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    auto* view = WEBKIT_WEB_VIEW(webkit_web_view_new());
    // The offscreen window lets the view be realised and load without appearing on the display.
    GtkWidget* window = gtk_offscreen_window_new();
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    gtk_widget_show_all(window);
    // A data address needs no server, so the loads depend only on the web process.
    const std::string page = "data:text/html,<title>page</title>";
    vebo::reload_when_page_process_ends(view, GTK_WINDOW(window), page);
    Loads loads;
    g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView* v, WebKitLoadEvent e, gpointer data) {
                         auto* l = static_cast<Loads*>(data);
                         if (e == WEBKIT_LOAD_STARTED && ++l->started == l->end_at_start) {
                             webkit_web_view_terminate_web_process(v);
                         }
                         if (e == WEBKIT_LOAD_FINISHED) ++l->finished;
                     }),
                     &loads);
    webkit_web_view_load_uri(view, page.c_str());
    ASSERT_TRUE(spin_until([&] { return loads.finished == 1; }));

    // This loss comes after a finished load, so a second finish is expected with no call to load
    // from the test.
    webkit_web_view_terminate_web_process(view);
    ASSERT_TRUE(spin_until([&] { return loads.finished == 2; }));
    EXPECT_STREQ(webkit_web_view_get_uri(view), page.c_str());

    // Lost again once that load finished: back again. Lost before the next one finished:
    // left as it is.
    loads.end_at_start = 3;
    webkit_web_view_terminate_web_process(view);
    ASSERT_TRUE(spin_until([&] { return loads.started == 3; }));
    // The condition never holds, so the loop runs for a full second and an unwanted fourth start
    // has time to show.
    spin_until([] { return false; }, std::chrono::seconds(1));
    EXPECT_EQ(loads.started, 3);
    EXPECT_EQ(loads.finished, 2);
    gtk_widget_destroy(window);
}

}  // namespace
