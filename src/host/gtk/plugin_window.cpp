// The framework's own plugins that the page's window frame uses: the application theme,
// the window actions of the calling window, the resize event and event subscriptions.
// Everything here runs on the main thread.
#include <gtk/gtk.h>

#include <optional>

#include "host/gtk/plugin_support.hpp"
#include "host/gtk/plugins.hpp"
#include "host/gtk/window_theme.hpp"
#include "host/gtk/windows.hpp"
#include "host/theme_choice.hpp"

namespace vebo {

namespace {

// The last mouse press on the main web view: a window drag must start from the press
// that the page's mousedown handler saw.
struct LastPress {
    guint button = 0;
    gint x_root = 0;
    gint y_root = 0;
    guint32 time = 0;
    bool held = false;
};

struct MainWatch {
    GtkWindow* window = nullptr;
    LastPress press;
    int width = -1;
    int height = -1;
};

MainWatch& watch() {
    static MainWatch state;
    return state;
}

gboolean on_press(GtkWidget*, GdkEventButton* event, gpointer) {
    if (event->type == GDK_BUTTON_PRESS) {
        watch().press = LastPress{event->button, static_cast<gint>(event->x_root), static_cast<gint>(event->y_root),
                                  event->time, true};
    }
    return FALSE;  // the page still gets the press
}

gboolean on_release(GtkWidget*, GdkEventButton*, gpointer) {
    watch().press.held = false;
    return FALSE;
}

gboolean on_configure(GtkWidget*, GdkEventConfigure* event, gpointer data) {
    auto& w = watch();
    if (event->width != w.width || event->height != w.height) {
        w.width = event->width;
        w.height = event->height;
        auto* app = static_cast<App*>(data);
        if (app->emit) app->emit(kResizeEvent, {{"width", event->width}, {"height", event->height}});
    }
    return FALSE;
}

Result<GtkWindow*> calling_window(const Call& call) {
    auto entry = window_by_label(call.caller.label);
    if (!entry) return Err{"window not found: " + call.caller.label};
    return entry->window;
}

// Registers a window action that answers null.
void add_window_action(PluginRegistry& registry, const char* command, void (*act)(GtkWindow*)) {
    registry.add("window", command, [act](App&, Call call) {
        auto window = calling_window(call);
        if (!window) return answer(call, Err{window.error()});
        act(*window);
        answer(call, json(nullptr));
    });
}

void toggle_maximize(GtkWindow* window) {
    if (gtk_window_is_maximized(window)) {
        gtk_window_unmaximize(window);
    } else {
        gtk_window_maximize(window);
    }
}

void start_dragging(GtkWindow* window) {
    const LastPress& p = watch().press;
    // A press that has already ended would leave the window following the pointer.
    if (!p.held || window != watch().window) return;
    gtk_window_begin_move_drag(window, static_cast<gint>(p.button), p.x_root, p.y_root, p.time);
}

bool is_fullscreen(GtkWindow* window) {
    GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(window));
    return native && (gdk_window_get_state(native) & GDK_WINDOW_STATE_FULLSCREEN) != 0;
}

}  // namespace

void register_app_plugin(App&, PluginRegistry& registry) {
    registry.add("app", "set_app_theme", [](App& app, Call call) {
        auto theme = string_arg(call, "theme", true);
        if (!theme) return answer(call, Err{theme.error()});
        if (*theme && **theme != "light" && **theme != "dark") {
            return answer(call, invalid_arg(call, "theme", "unknown variant `" + **theme + "`, expected `light` or `dark`"));
        }
        if (!gtk_settings_get_default()) return answer(call, Err{"no display settings"});
        // Kept for the next start, which paints the window in it before the page loads. The
        // window takes the theme all the same; the page hears that it will not last.
        auto dir = app.data_dir();
        auto kept = dir ? keep_theme_choice(*dir, *theme) : Result<Done>(Err{kThemeNotKept + dir.error()});
        auto main = window_by_label("main");
        apply_window_theme(main ? main->window : nullptr, main ? main->view : nullptr, *theme);
        if (!kept) return answer(call, Err{kept.error()});
        answer(call, json(nullptr));
    });
}

void register_window_plugin(App&, PluginRegistry& registry) {
    add_window_action(registry, "minimize", gtk_window_iconify);
    add_window_action(registry, "toggle_maximize", toggle_maximize);
    // The same as the window's close button: the main window hides itself on a close.
    add_window_action(registry, "close", gtk_window_close);
    add_window_action(registry, "start_dragging", start_dragging);
    registry.add("window", "is_fullscreen", [](App&, Call call) {
        auto window = calling_window(call);
        if (!window) return answer(call, Err{window.error()});
        answer(call, json(is_fullscreen(*window)));
    });
}

// Every event reaches the page (window.__vebo.emit) and its bridge hands it to the local
// listeners, so a subscription needs no bookkeeping here.
void register_event_plugin(App&, PluginRegistry& registry) {
    for (const char* command : {"listen", "unlisten"}) {
        registry.add("event", command, [](App&, Call call) {
            auto event = string_arg(call, "event", false);
            if (!event) return answer(call, Err{event.error()});
            answer(call, json(nullptr));
        });
    }
}

void watch_main_window(App& app) {
    auto entry = window_by_label("main");
    if (!entry || watch().window == entry->window) return;
    watch() = MainWatch{};
    watch().window = entry->window;
    g_signal_connect(entry->window, "configure-event", G_CALLBACK(on_configure), &app);
    if (entry->view) {
        gtk_widget_add_events(GTK_WIDGET(entry->view), GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK);
        g_signal_connect(entry->view, "button-press-event", G_CALLBACK(on_press), nullptr);
        g_signal_connect(entry->view, "button-release-event", G_CALLBACK(on_release), nullptr);
    }
}

}  // namespace vebo
