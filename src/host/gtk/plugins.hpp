// The framework plugins the page may call (behind the capability check).
#pragma once

#include <string>
#include <vector>

#include "host/app.hpp"
#include "host/manifest.hpp"
#include "host/plugins.hpp"

namespace vebo::gtkhost {

// Registers, in order, the builder's plugins (opener, deep-link, dialog, fs) and the
// framework's own (app, window, event).
void register_builder_plugins(App& app, PluginRegistry& registry, const Manifest& manifest);

// Deep links the program was started with, or that a second launch handed over.
// Main thread.
void deliver_deep_links(App& app, const std::vector<std::string>& uris);

}  // namespace vebo::gtkhost
