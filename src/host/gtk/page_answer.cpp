#include "host/gtk/page_answer.hpp"

#include <cstdio>
#include <memory>
#include <string>

#include "host/capability.hpp"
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
// The engine notices a stuck page only through input it passes on, so the page is also asked
// something tiny every second; one that has not answered for this long is stuck, input or not.
constexpr guint kPingSeconds = 1;
constexpr gint64 kStuckMicroseconds = 5 * G_USEC_PER_SEC;

struct Offer;

// What a ping's answer needs: it may come after the window is gone.
struct Ping {
    Offer* offer = nullptr;  // null once the offer is gone
    unsigned sent = 0;       // the number of the ping awaited, 0 when none is
    gint64 sent_at = 0;
    bool stuck = false;      // the awaited ping is overdue
};

struct Offer {
    WebKitWebView* view;
    GtkWindow* window;
    GtkWidget* dialog = nullptr;
    guint pending = 0;  // the timer that shows the offer, after the grace or after "Esperar"
    guint pinging = 0;
    unsigned last_ping = 0;
    std::shared_ptr<Ping> ping = std::make_shared<Ping>();
};

bool answering(Offer* offer) {
    return webkit_web_view_get_is_web_process_responsive(offer->view) && !offer->ping->stuck;
}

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
    if (offer->pinging) g_source_remove(offer->pinging);
    offer->ping->offer = nullptr;
    delete offer;
}

void show_offer(Offer* offer);

gboolean on_offer_due(gpointer data) {
    auto* offer = static_cast<Offer*>(data);
    offer->pending = 0;
    if (!answering(offer)) show_offer(offer);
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

void answers_again(Offer* offer) {
    if (!answering(offer) || !(offer->dialog || offer->pending)) return;
    log_line(offer->view, "answers again");
    stop_offering(offer);
}

void on_responsive_changed(WebKitWebView* view, GParamSpec*, gpointer data) {
    auto* offer = static_cast<Offer*>(data);
    if (!webkit_web_view_get_is_web_process_responsive(view)) {
        if (!offer->dialog) offer_in(offer, kGraceSeconds);
    } else {
        answers_again(offer);
    }
}

struct PingAnswer {
    std::shared_ptr<Ping> ping;
    unsigned number;
};

// An error (the page's process gone, a page between loads) is an answer too.
void on_ping_answer(GObject* view, GAsyncResult* result, gpointer data) {
    std::unique_ptr<PingAnswer> answer(static_cast<PingAnswer*>(data));
    if (JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, nullptr)) {
        g_object_unref(value);
    }
    Ping& ping = *answer->ping;
    if (!ping.offer || ping.sent != answer->number) return;
    ping.sent = 0;
    if (!ping.stuck) return;
    ping.stuck = false;
    answers_again(ping.offer);
}

gboolean on_ping_due(gpointer data) {
    auto* offer = static_cast<Offer*>(data);
    Ping& ping = *offer->ping;
    if (ping.sent) {
        if (!ping.stuck && g_get_monotonic_time() - ping.sent_at >= kStuckMicroseconds) {
            ping.stuck = true;
            log_line(offer->view, "has not answered a ping for some seconds");
            if (!offer->dialog && !offer->pending) show_offer(offer);
        }
        return G_SOURCE_CONTINUE;
    }
    const char* uri = webkit_web_view_get_uri(offer->view);
    if (!uri || !is_app_origin(uri)) return G_SOURCE_CONTINUE;
    ping.sent = ++offer->last_ping;
    ping.sent_at = g_get_monotonic_time();
    webkit_web_view_evaluate_javascript(offer->view, "0", -1, nullptr, nullptr, nullptr, on_ping_answer,
                                        new PingAnswer{offer->ping, ping.sent});
    return G_SOURCE_CONTINUE;
}

// A page that is gone no longer needs waiting for.
void on_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
    auto* offer = static_cast<Offer*>(data);
    stop_offering(offer);
    *offer->ping = Ping{offer};
}

}  // namespace

void offer_reload_when_page_stops_answering(WebKitWebView* view, GtkWindow* window) {
    auto* offer = new Offer{view, window};
    g_signal_connect_data(view, "notify::is-web-process-responsive", G_CALLBACK(on_responsive_changed), offer, free_offer,
                          GConnectFlags(0));
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_terminated), offer);
    offer->ping->offer = offer;
    offer->pinging = g_timeout_add_seconds(kPingSeconds, on_ping_due, offer);
}

}  // namespace vebo
