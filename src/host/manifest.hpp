// The application context: the compiled-in manifest and capability grants as data.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "host/result.hpp"

namespace vebo {

struct WindowConfig {
    std::string label;
    std::string url;
    std::string title;
    int width = 0;
    int height = 0;
    int min_width = 0;
    int min_height = 0;
    bool resizable = true;
    bool visible = true;
    bool focus = true;
    bool decorations = true;
};

struct Capability {
    std::set<std::string> windows;
    // "plugin:<plugin>|<command>" for every granted command.
    std::set<std::string> commands;
    std::vector<std::string> fs_allow;
    std::vector<std::string> opener_allow;
};

struct Manifest {
    std::string product_name;
    std::string version;
    std::string description;
    std::string identifier;
    std::string service_origin;
    WindowConfig main_window;
    std::string csp;      // production policy, served with every HTML page
    std::string dev_csp;  // with the development server's port added
    std::vector<std::string> deep_link_schemes;
    std::vector<std::string> updater_endpoints;
    std::string updater_pubkey;
    Capability capability;
};

// Parses the manifest and capability JSON (the generated texts by default).
Result<Manifest> build_context();
Result<Manifest> build_context(const std::string& manifest_json, const std::string& capability_json,
                               const std::string& identifier, const std::string& service_origin);

}  // namespace vebo
