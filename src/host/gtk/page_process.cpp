/*
 * Handles the "web-process-terminated" signal of a view in one of two ways: load the page again
 * and tell the user, or close the window. For reloading, a heap-allocated Reload carries the
 * address, the open notice and whether a reload is still under way, which decides between
 * reloading and only offering a retry. Two file-wide variables affect both ways: one silences them
 * at quit, the other lets a kill made by this process be told apart from a crash.
 */
#include "host/gtk/page_process.hpp"

#include <cstdio>

#include "host/gtk/page_dialog.hpp"
#include "host/gtk/windows.hpp"

namespace vebo {

namespace {

constexpr const char* kNoticeTitle = "Aviso — VeboChat";
constexpr const char* kKept = "As conversas e os rascunhos guardados mantêm-se.";
constexpr gint kRetry = 1;

bool ending = false;  // the app is quitting: losses are its own doing
// Monotonic microseconds; 0 means no such ending is waiting to be matched with a loss.
gint64 ended_for_memory_at = 0;  // when this process last ended a web process past the limit
constexpr gint64 kMemoryEndingNoticed = 10 * G_USEC_PER_SEC;

// A process this one ended for its memory looks to the engine like a crash.
WebKitWebProcessTerminationReason reason_of(WebKitWebProcessTerminationReason reason) {
    // The first crash taken up uses the note, whichever view it came from, so a later crash keeps
    // its own reason. With a note at 5 s, a crash at 6 s counts as the memory limit; one at 16 s
    // is 11 s away, past the 10 s allowed, and stays a crash.
    if (reason != WEBKIT_WEB_PROCESS_CRASHED || !ended_for_memory_at) return reason;
    const bool ours = g_get_monotonic_time() - ended_for_memory_at < kMemoryEndingNoticed;
    ended_for_memory_at = 0;
    return ours ? WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT : reason;
}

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
    WebKitWebView* view = nullptr;
    GtkWindow* window = nullptr;
    GtkWidget* notice = nullptr;  // the dialog that told the last loss, while it shows
    bool loading_again = false;   // reloaded after a loss, not yet finished
};

// Runs when the view drops its "web-process-terminated" handler. The notice must go first, since
// its response handler and its weak pointer both point into the Reload.
void free_reload(gpointer data, GClosure*) {
    auto* reload = static_cast<Reload*>(data);
    close_page_dialog(&reload->notice);
    delete reload;
}

void load_again(Reload* reload) {
    reload->loading_again = true;
    webkit_web_view_load_uri(reload->view, reload->uri.c_str());
}

void on_notice_response(GtkDialog*, gint response, gpointer data) {
    auto* reload = static_cast<Reload*>(data);
    // Each response ends the notice, including closing it from the title bar; only kRetry loads
    // again.
    close_page_dialog(&reload->notice);
    if (response == kRetry) load_again(reload);
}

// One notice at a time: a newer loss replaces what the last one said.
void tell(Reload* reload, const char* message, const std::string& detail, bool offer_retry) {
    close_page_dialog(&reload->notice);
    std::fprintf(stderr, "vebochat: told the user: %s\n", message);
    std::fflush(stderr);
    GtkWidget* dialog = new_page_dialog(reload->window, kNoticeTitle, message, detail.c_str());
    if (offer_retry) gtk_dialog_add_button(GTK_DIALOG(dialog), "_Tentar novamente", kRetry);
    gtk_dialog_add_button(GTK_DIALOG(dialog), "_OK", GTK_RESPONSE_CLOSE);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), offer_retry ? kRetry : GTK_RESPONSE_CLOSE);
    g_signal_connect(dialog, "response", G_CALLBACK(on_notice_response), reload);
    // Tracked before it is shown, so a dialog destroyed along with its window while still waiting
    // also clears the slot.
    track_page_dialog(dialog, &reload->notice);
    show_page_dialog(reload->window, dialog);
}

void on_reload_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data) {
    auto* reload = static_cast<Reload*>(data);
    if (ending) return;
    reason = reason_of(reason);
    // Still set when the reloaded page died before finishing. The flag stays set here, so another
    // load starts only if the user picks the retry button, and a further loss during that load
    // lands here again.
    if (reload->loading_again) {
        report(view, reason, "it was lost again while loading, so it is not loaded again");
        tell(reload, "O VeboChat deixou de funcionar e não foi possível recarregá-lo.",
             "Tenta novamente. Se voltar a acontecer, sai do VeboChat e abre-o de novo.", true);
        return;
    }
    report(view, reason, "loading the page again");
    // Loads before telling, so the page returns without waiting for the user to answer the notice.
    load_again(reload);
    // The user asked for this one (a frozen page reloaded).
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
    if (reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT) {
        tell(reload, "O VeboChat ultrapassou o limite de memória e foi recarregado.",
             std::string("Algum conteúdo aberto pedia mais memória do que o VeboChat pode usar. ") + kKept, false);
    } else {
        tell(reload, "O VeboChat deixou de funcionar e foi recarregado.", kKept, false);
    }
}

void on_reload_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    // WebKit also reports a load as finished after it failed, so a failed load clears the flag too
    // and the next loss gets an automatic reload.
    if (event == WEBKIT_LOAD_FINISHED) static_cast<Reload*>(data)->loading_again = false;
}

void on_close_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer window) {
    if (ending) return;
    report(view, reason_of(reason), "closing the window");
    gtk_window_close(GTK_WINDOW(window));
}

}  // namespace

void reload_when_page_process_ends(WebKitWebView* view, GtkWindow* window, const std::string& uri) {
    auto* reload = new Reload{uri, view, window};
    g_signal_connect_data(view, "web-process-terminated", G_CALLBACK(on_reload_terminated), reload, free_reload,
                          GConnectFlags(0));
    // Borrows the Reload that the connection above owns and frees; passing free_reload here as
    // well would delete it twice.
    g_signal_connect(view, "load-changed", G_CALLBACK(on_reload_load_changed), reload);
}

void close_when_page_process_ends(WebKitWebView* view, GtkWindow* window) {
    // Bound to the window's lifetime, so a view that outlives its window does not call the handler
    // with a dead pointer.
    g_signal_connect_object(view, "web-process-terminated", G_CALLBACK(on_close_terminated), window, GConnectFlags(0));
}

void note_page_process_ended_for_memory() { ended_for_memory_at = g_get_monotonic_time(); }

void end_page_processes() {
    // Set before the loop, because each termination is itself signalled as a loss and would
    // otherwise reload pages or close windows during the quit.
    ending = true;
    for (const auto& entry : all_windows()) {
        if (entry.view) webkit_web_view_terminate_web_process(entry.view);
    }
}

}  // namespace vebo
