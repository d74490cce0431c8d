/*
 * Builds GTK warning dialogs and ties each to a pointer its caller holds. A caller creates the
 * dialog, adds buttons, tracks it in its slot, then shows it; if the window is hidden, the showing
 * waits for the window's "show" signal.
 */
#include "host/gtk/page_dialog.hpp"

namespace vebo {

namespace {

void show_now(GtkWidget* dialog) {
    gtk_widget_show(dialog);
    gtk_window_present(GTK_WINDOW(dialog));
}

// Once: the handler goes with the first showing, or with the dialog.
void on_window_shown(GtkWidget* window, gpointer dialog) {
    // Matches on the dialog as well as the function, so other dialogs waiting for the same window
    // keep their handlers.
    g_signal_handlers_disconnect_by_func(window, reinterpret_cast<gpointer>(on_window_shown), dialog);
    show_now(GTK_WIDGET(dialog));
}

}  // namespace

GtkWidget* new_page_dialog(GtkWindow* window, const char* title, const char* message, const char* detail) {
    GtkWidget* dialog = gtk_message_dialog_new(window, GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_WARNING,
                                               GTK_BUTTONS_NONE, "%s", message);
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", detail);
    gtk_window_set_title(GTK_WINDOW(dialog), title);
    // The application's keys (Ctrl+Q) work over the dialog as over the window.
    if (GtkApplication* app = gtk_window_get_application(window)) gtk_window_set_application(GTK_WINDOW(dialog), app);
    return dialog;
}

void show_page_dialog(GtkWindow* window, GtkWidget* dialog) {
    if (gtk_widget_get_visible(GTK_WIDGET(window))) {
        show_now(dialog);
        return;
    }
    g_signal_connect_object(window, "show", G_CALLBACK(on_window_shown), dialog, G_CONNECT_AFTER);
}

void close_page_dialog(GtkWidget** slot) {
    GtkWidget* dialog = *slot;
    if (!dialog) return;
    // Must come before the destroy: a reference held elsewhere can delay finalization, and the
    // weak pointer would then write to a slot whose owner may already be freed.
    g_object_remove_weak_pointer(G_OBJECT(dialog), reinterpret_cast<gpointer*>(slot));
    *slot = nullptr;
    gtk_widget_destroy(dialog);
}

void track_page_dialog(GtkWidget* dialog, GtkWidget** slot) {
    *slot = dialog;
    g_object_add_weak_pointer(G_OBJECT(dialog), reinterpret_cast<gpointer*>(slot));
}

}  // namespace vebo
