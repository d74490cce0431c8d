/*
 * Sets up the write scope, rooted at the downloads folder, and then lets each plugin add its
 * commands to the shared registry.
 */
#include "host/gtk/plugins.hpp"

#include <glib.h>

#include <filesystem>
#include <memory>

#include "host/gtk/plugin_support.hpp"
#include "host/scopes.hpp"

namespace vebo {

namespace {

// GLib gives null when no download folder is configured for the user; the fallback is then
// Downloads under the home folder.
std::filesystem::path downloads_folder() {
    if (const char* dir = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD)) return dir;
    return std::filesystem::path(g_get_home_dir()) / "Downloads";
}

}  // namespace

void register_builder_plugins(App& app, PluginRegistry& registry, const Manifest& manifest) {
    // The dialog adds picked files to the scope that the file-system plugin checks.
    app.manage(std::make_shared<WriteScope>(downloads_folder()));
    register_opener_plugin(app, registry, manifest);
    register_deep_link_plugin(app, registry, manifest);
    register_dialog_plugin(app, registry);
    register_fs_plugin(app, registry);
    register_app_plugin(app, registry);
    register_window_plugin(app, registry);
    register_event_plugin(app, registry);
}

}  // namespace vebo
