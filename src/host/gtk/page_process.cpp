#include "host/gtk/page_process.hpp"

#include <cstdio>

#include "host/gtk/windows.hpp"

namespace vebo {

namespace {

const char* reason_text(WebKitWebProcessTerminationReason reason) {
    switch (reason) {
        case WEBKIT_WEB_PROCESS_CRASHED:
            return "it crashed";
        case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
            return "it exceeded its memory limit";
        case WEBKIT_WEB_PROCESS_TERMINATED_BY_API:
            return "it was ended on request";
    }
    return "for an unknown reason";
}

void report(WebKitWebView* view, WebKitWebProcessTerminationReason reason, const char* outcome) {
    const std::string label = label_of_view(view);
    const std::string whose = label.empty() ? "a page" : "the page of window \"" + label + "\"";
    std::fprintf(stderr, "vebochat: %s lost its web process (%s); %s\n", whose.c_str(), reason_text(reason), outcome);
    std::fflush(stderr);
}

struct Reload {
    std::string uri;
    bool loading_again = false;  // reloaded after a loss, not yet finished
};

void free_reload(gpointer data, GClosure*) { delete static_cast<Reload*>(data); }

void on_reload_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data) {
    auto* reload = static_cast<Reload*>(data);
    if (reload->loading_again) {
        report(view, reason, "it was lost again while loading, so it is not loaded again");
        return;
    }
    report(view, reason, "loading the page again");
    reload->loading_again = true;
    webkit_web_view_load_uri(view, reload->uri.c_str());
}

void on_reload_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    if (event == WEBKIT_LOAD_FINISHED) static_cast<Reload*>(data)->loading_again = false;
}

void on_close_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer window) {
    report(view, reason, "closing the window");
    gtk_window_close(GTK_WINDOW(window));
}

}  // namespace

void reload_when_page_process_ends(WebKitWebView* view, const std::string& uri) {
    auto* reload = new Reload{uri};
    g_signal_connect_data(view, "web-process-terminated", G_CALLBACK(on_reload_terminated), reload, free_reload,
                          GConnectFlags(0));
    g_signal_connect(view, "load-changed", G_CALLBACK(on_reload_load_changed), reload);
}

void close_when_page_process_ends(WebKitWebView* view, GtkWindow* window) {
    g_signal_connect_object(view, "web-process-terminated", G_CALLBACK(on_close_terminated), window, GConnectFlags(0));
}

}  // namespace vebo
