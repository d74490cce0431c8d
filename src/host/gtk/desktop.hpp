// The set-up hook: global shortcut, quit key, updater and process plugins, menu-bar icon.
#pragma once

#include "host/app.hpp"
#include "host/desktop.hpp"
#include "host/manifest.hpp"
#include "host/plugins.hpp"

namespace vebo {

// Runs once when the loop starts, after the main window exists; the shortcut, the quit
// key and the menu answer through `handlers`. A failure text ends start-up; a shortcut
// that cannot be registered does not.
Result<json> setup_desktop(App& app, PluginRegistry& registry, const Manifest& manifest,
                           const DesktopHandlers& handlers);

// The pieces of the set-up, in the order it runs them.

// What the shortcuts, the menu, the icon and the close request act on: the main window,
// the menu-bar icon's host and the exit.
DesktopActions desktop_actions(App& app);
// Binds Ctrl+Shift+Space; on failure writes the "Atalho global indisponível: " line to
// standard error and answers false.
bool register_shortcut(App& app, const DesktopHandlers& handlers);
// plugin:updater|check, plugin:updater|download_and_install and plugin:process|restart.
void register_updater_plugins(App& app, PluginRegistry& registry, const Manifest& manifest);
// The menu-bar icon with its menu "Mostrar" / "Sair".
Result<json> create_indicator(App& app, const Manifest& manifest, const DesktopHandlers& handlers);
// Whether a desktop host shows that icon now (asked each time: a panel may come and go).
bool indicator_shown();

}  // namespace vebo
