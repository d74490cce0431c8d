#include "host/gtk/page_answer.hpp"

#include <cstdio>
#include <string>

#include "host/gtk/page_dialog.hpp"
#include "host/gtk/windows.hpp"

namespace vebo {

namespace {

constexpr gint kWait = 1;
constexpr gint kReload = 2;
// The engine calls a page unresponsive after some 3 s without an answer; a page that stalls
// only a little longer (a huge conversation on a slow machine) is not worth a dialog.
constexpr guint kGraceSeconds = 2;
// After "Esperar", how long the page may go on not answering before the offer comes back.
constexpr guint kOfferAgainSeconds = 20;

struct Offer {
    WebKitWebView* view;
    GtkWindow* window;
    GtkWidget* dialog = nullptr;
    guint pending = 0;  // the timer that shows the offer, after the grace or after "Esperar"
};

void log_line(WebKitWebView* view, const char* what) {
    std::fprintf(stderr, "vebochat: the page of window \"%s\" %s\n", label_of_view(view).c_str(), what);
    std::fflush(stderr);
}

void stop_offering(Offer* offer) {
    close_page_dialog(&offer->dialog);
    if (offer->pending) g_source_remove(offer->pending);
    offer->pending = 0;
}

void free_offer(gpointer data, GClosure*) {
    auto* offer = static_cast<Offer*>(data);
    stop_offering(offer);
    delete offer;
}

void show_offer(Offer* offer);

gboolean on_offer_due(gpointer data) {
    auto* offer = static_cast<Offer*>(data);
    offer->pending = 0;
    if (!webkit_web_view_get_is_web_process_responsive(offer->view)) show_offer(offer);
    return G_SOURCE_REMOVE;
}

void offer_in(Offer* offer, guint seconds) {
    if (!offer->pending) offer->pending = g_timeout_add_seconds(seconds, on_offer_due, offer);
}

void on_response(GtkDialog*, gint response, gpointer data) {
    auto* offer = static_cast<Offer*>(data);
    stop_offering(offer);
    if (response == kReload) {
        log_line(offer->view, "is reloaded at the user's request");
        webkit_web_view_terminate_web_process(offer->view);
        return;
    }
    // "Esperar", Escape or the window's close button.
    offer_in(offer, kOfferAgainSeconds);
}

void show_offer(Offer* offer) {
    if (offer->dialog) return;
    log_line(offer->view, "stopped answering; offering to wait or reload it");
    GtkWidget* dialog = new_page_dialog(offer->window, "Sem resposta — VeboChat", "O VeboChat não está a responder.",
                                        "Podes esperar que volte a responder ou recarregá-lo. "
                                        "As conversas e os rascunhos guardados mantêm-se.");
    gtk_dialog_add_button(GTK_DIALOG(dialog), "_Esperar", kWait);
    gtk_dialog_add_button(GTK_DIALOG(dialog), "_Recarregar", kReload);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), kWait);
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    g_signal_connect(dialog, "response", G_CALLBACK(on_response), offer);
    track_page_dialog(dialog, &offer->dialog);
    show_page_dialog(offer->window, dialog);
}

void on_responsive_changed(WebKitWebView* view, GParamSpec*, gpointer data) {
    auto* offer = static_cast<Offer*>(data);
    if (!webkit_web_view_get_is_web_process_responsive(view)) {
        if (!offer->dialog) offer_in(offer, kGraceSeconds);
    } else if (offer->dialog || offer->pending) {
        log_line(view, "answers again");
        stop_offering(offer);
    }
}

// A page that is gone no longer needs waiting for.
void on_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
    stop_offering(static_cast<Offer*>(data));
}

}  // namespace

void offer_reload_when_page_stops_answering(WebKitWebView* view, GtkWindow* window) {
    auto* offer = new Offer{view, window};
    g_signal_connect_data(view, "notify::is-web-process-responsive", G_CALLBACK(on_responsive_changed), offer, free_offer,
                          GConnectFlags(0));
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_terminated), offer);
}

}  // namespace vebo
