// Runs the built application on GTK: the main window, the bridge, the asset scheme and
// the loop. No GTK types here, so start-up stays free of toolkit headers.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/assets.hpp"
#include "host/builder.hpp"

namespace vebo {

struct ShellOptions {
    bool automation = false;              // allow WebDriver to drive the main web view
    std::vector<std::string> open_uris;   // deep links given on the command line
    std::vector<std::string> argv;        // the original arguments, for restart
    BundleTable bundle;
    std::function<void(App&, RunEvent)> on_run_event;
    // Deep links from the command line or from a second launch; main thread.
    std::function<void(App&, const std::vector<std::string>&)> on_open_uris;
};

// Builds the application from the builder and the context and runs the loop until it
// exits; answers the exit code. Failures to build print "erro ao arrancar o VeboChat".
int run_shell(App& app, Builder& builder, const Manifest& manifest, ShellOptions options);

}  // namespace vebo
