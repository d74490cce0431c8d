// The set-up hook: global shortcut, updater and process plugins, menu-bar icon.
#pragma once

#include "host/app.hpp"
#include "host/manifest.hpp"
#include "host/plugins.hpp"

namespace vebo::gtkhost {

// Runs once when the loop starts, after the main window exists. A failure text ends
// start-up.
Result<json> setup_desktop(App& app, PluginRegistry& registry, const Manifest& manifest);

}  // namespace vebo::gtkhost
