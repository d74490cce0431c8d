// plugin:deep-link|get_current and the deep-link event. The links come from the command
// line at start and from a second launch (GtkApplication's `open`). Main thread only.
#include <glib.h>

#include <optional>

#include "host/gtk/plugin_support.hpp"
#include "host/gtk/plugins.hpp"

namespace vebo {

namespace {

struct DeepLinks {
    std::vector<std::string> schemes;
    std::optional<std::vector<std::string>> current;  // the last links delivered
};

DeepLinks& links() {
    static DeepLinks state;
    return state;
}

bool has_registered_scheme(const std::string& uri) {
    char* scheme = g_uri_parse_scheme(uri.c_str());
    if (!scheme) return false;
    std::string s = scheme;
    g_free(scheme);
    for (const auto& known : links().schemes) {
        if (g_ascii_strcasecmp(known.c_str(), s.c_str()) == 0) return true;
    }
    return false;
}

}  // namespace

void register_deep_link_plugin(App&, PluginRegistry& registry, const Manifest& manifest) {
    links().schemes = manifest.deep_link_schemes;
    registry.add("deep-link", "get_current", [](App&, Call call) {
        const auto& current = links().current;
        answer(call, current ? json(*current) : json(nullptr));
    });
}

void deliver_deep_links(App& app, const std::vector<std::string>& uris) {
    std::vector<std::string> accepted;
    for (const auto& uri : uris) {
        if (has_registered_scheme(uri)) accepted.push_back(uri);
    }
    if (accepted.empty()) return;
    links().current = accepted;
    if (app.emit) app.emit(kDeepLinkEvent, json(accepted));
}

}  // namespace vebo
