/*
 * Controls the window labelled "main", looking it up on each call, so a missing window means
 * nothing happens or it counts as not on screen. The close request and the quit key take no action
 * themselves: they pass the desktop actions to the handlers, which decide.
 */
#include "host/gtk/main_window.hpp"

#include "host/gtk/desktop.hpp"
#include "host/gtk/windows.hpp"

namespace vebo {

namespace {

struct QuitKey {
    DesktopActions actions;
    DesktopHandlers::Shortcut handler;
};

// Hidden and minimised are separate states, so both are undone before the window is raised.
void present(GtkWindow* window) {
    gtk_widget_show(GTK_WIDGET(window));
    gtk_window_deiconify(window);
    gtk_window_present(window);
}

void on_quit_key(GSimpleAction*, GVariant*, gpointer data) {
    auto* key = static_cast<QuitKey*>(data);
    if (key->handler) key->handler(key->actions, kQuitShortcut, Press::Pressed);
}

}  // namespace

void show_main_window(App& app) {
    app.runtime().post_main([] {
        if (auto entry = window_by_label("main")) present(entry->window);
    });
}

void hide_main_window(App& app) {
    app.runtime().post_main([] {
        if (auto entry = window_by_label("main")) gtk_widget_hide(GTK_WIDGET(entry->window));
    });
}

bool main_window_on_screen() {
    auto entry = window_by_label("main");
    if (!entry || !gtk_widget_get_visible(GTK_WIDGET(entry->window))) return false;
    GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(entry->window));
    // A visible window without a native window yet counts as on screen, as it cannot be minimised.
    return !native || (gdk_window_get_state(native) & GDK_WINDOW_STATE_ICONIFIED) == 0;
}

bool main_window_event(App& app, const std::string& label, WindowEvent event, const DesktopHandlers& handlers) {
    if (event != WindowEvent::CloseRequested || label != "main") return false;
    if (handlers.close_main) handlers.close_main(desktop_actions(app));
    // Claimed even when no close_main handler is set.
    return true;
}

void bind_quit_key(App& app, const DesktopHandlers& handlers) {
    auto entry = window_by_label("main");
    GtkApplication* gtk_app = entry ? gtk_window_get_application(entry->window) : nullptr;
    if (!gtk_app) return;
    GSimpleAction* quit = g_simple_action_new("quit", nullptr);
    g_signal_connect_data(quit, "activate", G_CALLBACK(on_quit_key), new QuitKey{desktop_actions(app), handlers.shortcut},
                          [](gpointer p, GClosure*) { delete static_cast<QuitKey*>(p); }, GConnectFlags(0));
    g_action_map_add_action(G_ACTION_MAP(gtk_app), G_ACTION(quit));
    // The action map keeps its own reference, and the QuitKey lives as long as the action's
    // handler.
    g_object_unref(quit);
    const char* accels[] = {kQuitShortcut, nullptr};
    // kQuitShortcut must stay in GTK's accelerator syntax, since the same string also goes to the
    // handler.
    gtk_application_set_accels_for_action(gtk_app, "app.quit", accels);
}

}  // namespace vebo
