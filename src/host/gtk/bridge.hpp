// The `vebo` script message handler of a web view: program commands go through the
// guard and dispatcher, plugin commands through the capability check.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>

#include "host/app.hpp"
#include "host/invoke.hpp"
#include "host/manifest.hpp"
#include "host/plugins.hpp"

namespace vebo {

struct BridgeRoutes {
    App* app = nullptr;
    PluginRegistry* plugins = nullptr;
    const Capability* capability = nullptr;
    std::function<void(App&, Call)> invoke_handler;
};

// Registers the handler on the view's content manager; calls carry `label`.
void attach_bridge(WebKitWebView* view, const std::string& label, std::shared_ptr<BridgeRoutes> routes);

// Runs a script in the view's page (main world), fire and forget. Main thread.
void evaluate_in_page(WebKitWebView* view, const std::string& script);

}  // namespace vebo
