// plugin:opener|open_url: mailto:, tel:, http: and https: URLs only, handed to the
// desktop's default handler for the scheme (never through a shell).
#include <gio/gio.h>

#include <memory>

#include "host/gtk/plugin_support.hpp"
#include "host/scopes.hpp"

namespace vebo {

namespace {

void launched(GObject*, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Call> call(static_cast<Call*>(data));
    GError* error = nullptr;
    if (g_app_info_launch_default_for_uri_finish(result, &error)) {
        answer(*call, json(nullptr));
        return;
    }
    std::string text = error ? error->message : "the URL could not be opened";
    if (error) g_error_free(error);
    answer(*call, Err{text});
}

}  // namespace

void register_opener_plugin(App&, PluginRegistry& registry, const Manifest& manifest) {
    auto patterns = manifest.capability.opener_allow;
    registry.add("opener", "open_url", [patterns](App&, Call call) {
        auto url = string_arg(call, "url", false);
        if (!url) return answer(call, Err{url.error()});
        if (!opener_allows(patterns, **url)) return answer(call, Err{"Not allowed to open url " + **url});
        auto* pending = new Call(std::move(call));
        g_app_info_launch_default_for_uri_async(url->value().c_str(), nullptr, nullptr, launched, pending);
    });
}

}  // namespace vebo
