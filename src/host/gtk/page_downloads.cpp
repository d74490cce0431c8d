#include "host/gtk/page_downloads.hpp"

#include <gtk/gtk.h>

#include <string>

#include "host/bridge_protocol.hpp"
#include "host/capability.hpp"
#include "host/gtk/bridge.hpp"
#include "host/gtk/folder_dialog.hpp"
#include "host/page_download.hpp"

namespace vebo {

namespace {

const char* request_uri(WebKitDownload* download) {
    WebKitURIRequest* request = webkit_download_get_request(download);
    return request ? webkit_uri_request_get_uri(request) : nullptr;
}

bool page_is_ours(WebKitWebView* view) {
    const char* page = view ? webkit_web_view_get_uri(view) : nullptr;
    return page && is_app_origin(page);
}

// The page's own files arrive here as navigations of the links it clicks; they become
// downloads. A frame that loads one of them (a preview) shows it instead, and everything
// else is left to the view's other handlers.
gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    if (webkit_navigation_action_get_navigation_type(action) != WEBKIT_NAVIGATION_TYPE_LINK_CLICKED) return FALSE;
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (!uri || !is_own_page_download(uri) || !page_is_ours(view)) return FALSE;
    webkit_policy_decision_download(decision);
    return TRUE;
}

void on_save_response(GtkDialog* dialog, gint response, gpointer data) {
    auto* download = static_cast<WebKitDownload*>(data);
    char* uri = response == GTK_RESPONSE_ACCEPT ? gtk_file_chooser_get_uri(GTK_FILE_CHOOSER(dialog)) : nullptr;
    gtk_widget_destroy(GTK_WIDGET(dialog));
    if (uri) {
        // The dialog already asked before replacing a file.
        webkit_download_set_allow_overwrite(download, TRUE);
        webkit_download_set_destination(download, uri);
        g_free(uri);
    } else {
        webkit_download_cancel(download);
    }
    g_object_unref(download);
}

// Answered later: the download waits for the user's choice.
gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer) {
    WebKitWebView* view = webkit_download_get_web_view(download);
    GtkWidget* top = view ? gtk_widget_get_toplevel(GTK_WIDGET(view)) : nullptr;
    GtkWindow* parent = top && GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr;
    GtkWidget* dialog = new_save_dialog(parent, suggested ? suggested : "");
    g_signal_connect(dialog, "response", G_CALLBACK(on_save_response), g_object_ref(download));
    gtk_widget_show(dialog);
    return TRUE;
}

// The file is written by the engine, bit by bit; a write that fails ends the download here,
// and the page says so. The user's own cancel is no failure.
void on_failed(WebKitDownload* download, GError* error, gpointer) {
    if (g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER)) return;
    WebKitWebView* view = webkit_download_get_web_view(download);
    if (!view) return;
    std::string why = error && error->message ? error->message : "";
    evaluate_in_page(view, event_script(kPageDownloadFailedEvent, std::string(kPageDownloadFailed) + why));
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer view) {
    const char* uri = request_uri(download);
    if (webkit_download_get_web_view(download) != view || !uri || !is_own_page_download(uri) ||
        !page_is_ours(WEBKIT_WEB_VIEW(view))) {
        webkit_download_cancel(download);
        return;
    }
    g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), nullptr);
    g_signal_connect(download, "failed", G_CALLBACK(on_failed), nullptr);
}

}  // namespace

void attach_page_downloads(WebKitWebView* view) {
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
    g_signal_connect_object(webkit_web_view_get_context(view), "download-started", G_CALLBACK(on_download_started),
                            view, GConnectFlags(0));
}

}  // namespace vebo
