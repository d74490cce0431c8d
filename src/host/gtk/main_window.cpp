#include "host/gtk/main_window.hpp"

#include "host/gtk/windows.hpp"

namespace vebo {

namespace {

void present(GtkWindow* window) {
    gtk_widget_show(GTK_WIDGET(window));
    gtk_window_present(window);
}

}  // namespace

void show_main_window(App& app) {
    app.runtime().post_main([] {
        if (auto entry = window_by_label("main")) present(entry->window);
    });
}

void toggle_main_window(App& app) {
    app.runtime().post_main([] {
        auto entry = window_by_label("main");
        if (!entry) return;
        if (gtk_widget_get_visible(GTK_WIDGET(entry->window))) {
            gtk_widget_hide(GTK_WIDGET(entry->window));
        } else {
            present(entry->window);
        }
    });
}

bool main_window_event(App&, const std::string& label, WindowEvent event) {
    if (event != WindowEvent::CloseRequested || label != "main") return false;
    if (auto entry = window_by_label("main")) gtk_widget_hide(GTK_WIDGET(entry->window));
    return true;
}

}  // namespace vebo
