/*
 * Runs the desktop set-up steps in order and bundles window, icon and exit control into callables
 * for the handlers; the menu-bar icon is the one step whose error is passed on.
 */
#include "host/gtk/desktop.hpp"

#include "host/gtk/main_window.hpp"
#include "host/gtk/plugins.hpp"

namespace vebo {

DesktopActions desktop_actions(App& app) {
    return DesktopActions{[&app] { show_main_window(app); }, [&app] { hide_main_window(app); }, main_window_on_screen,
                          indicator_shown, [&app](int code) {
                              if (app.exit) app.exit(code);
                          }};
}

Result<json> setup_desktop(App& app, PluginRegistry& registry, const Manifest& manifest,
                           const DesktopHandlers& handlers) {
    app.indicator_shown = [&app] { return app.runtime().on_main([] { return indicator_shown(); }); };
    watch_main_window(app);
    // The application runs on without the shortcut when it cannot be had.
    register_shortcut(app, handlers);
    // Silently binds nothing unless "main" already exists and belongs to a GtkApplication, so the
    // window has to come first.
    bind_quit_key(app, handlers);
    register_updater_plugins(app, registry, manifest);
    auto indicator = create_indicator(app, manifest, handlers);
    if (!indicator) return indicator;
    return json(nullptr);
}

}  // namespace vebo
