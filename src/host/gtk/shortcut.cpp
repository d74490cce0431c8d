// The global shortcut Ctrl+Shift+Space through keybinder (X11). keybinder reports the
// press only, which is the one state that toggles the window.
#include <keybinder.h>

#include <cstdio>
#include <string>

#include "host/gtk/desktop.hpp"

namespace vebo {

namespace {

struct Binding {
    DesktopActions actions;
    DesktopHandlers::Shortcut handler;
};

void on_key(const char* keystring, void* data) {
    auto* binding = static_cast<Binding*>(data);
    if (binding->handler) binding->handler(binding->actions, keystring ? keystring : "", Press::Pressed);
}

}  // namespace

bool register_shortcut(App& app, const DesktopHandlers& handlers) {
    std::string error;
    static bool initialised = false;
    if (!initialised) {
        keybinder_init();
        initialised = true;
    }
    if (!keybinder_supported()) {
        error = "keybinder needs an X11 display";
    } else {
        // Lives as long as the binding, that is as long as the process.
        auto* binding = new Binding{desktop_actions(app), handlers.shortcut};
        // keybinder says why a binding failed as a warning; that text goes into our one
        // line instead of a second one of its own.
        std::string said;
        guint handler = g_log_set_handler(
            nullptr, G_LOG_LEVEL_WARNING,
            [](const gchar*, GLogLevelFlags, const gchar* message, gpointer out) {
                *static_cast<std::string*>(out) = message ? message : "";
            },
            &said);
        bool bound = keybinder_bind(kToggleShortcut, on_key, binding);
        g_log_remove_handler(nullptr, handler);
        if (!bound) {
            delete binding;
            error = said.empty() ? std::string("could not grab ") + kToggleShortcut : said;
        }
    }
    if (error.empty()) return true;
    std::fprintf(stderr, "%s%s\n", kShortcutUnavailable, error.c_str());
    return false;
}

}  // namespace vebo
