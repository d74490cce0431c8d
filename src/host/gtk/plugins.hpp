// The framework plugins the page may call (behind the capability check). Arguments, as
// the page's bridge sends them:
//   plugin:opener|open_url        {url}                      → null
//   plugin:deep-link|get_current  {}                         → [uri, …] or null
//   plugin:dialog|save            {options: {defaultPath?, title?}} → the chosen path or null
//   plugin:fs|write_file          {path, data: {bytes: base64}, options?} → null
//   plugin:app|set_app_theme      {theme: "light" | "dark" | null} → null (kept for the next start)
//   plugin:window|minimize, toggle_maximize, close, start_dragging → null; is_fullscreen → bool
//                                 (each acts on the calling window)
//   plugin:event|listen, unlisten {event}                    → null
// Events to the main page: "vebo://resize" {width, height} (logical pixels) when the main
// window's size changes, "deep-link://new-url" [uri, …] when deep links arrive.
#pragma once

#include <string>
#include <vector>

#include "host/app.hpp"
#include "host/manifest.hpp"
#include "host/plugins.hpp"

namespace vebo {

inline constexpr const char* kResizeEvent = "vebo://resize";
inline constexpr const char* kDeepLinkEvent = "deep-link://new-url";

// Registers, in order, the builder's plugins (opener, deep-link, dialog, fs) and the
// framework's own (app, window, event).
void register_builder_plugins(App& app, PluginRegistry& registry, const Manifest& manifest);

// Deep links the program was started with, or that a second launch handed over.
// Main thread.
void deliver_deep_links(App& app, const std::vector<std::string>& uris);

// Follows the main window once it exists: its size changes become the resize event, and
// the last mouse press on its web view is kept for `start_dragging`. Main thread.
void watch_main_window(App& app);

}  // namespace vebo
