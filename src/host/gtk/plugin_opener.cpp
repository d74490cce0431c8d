// plugin:opener|open_url: mailto:, tel:, http: and https: URLs only, handed to the
// desktop's default handler for the scheme (never through a shell). A handler that fails
// to start, or exits with an error soon after, rejects the call with what it said.
#include "host/gtk/default_handler.hpp"
#include "host/gtk/plugin_support.hpp"
#include "host/scopes.hpp"

namespace vebo {

void register_opener_plugin(App&, PluginRegistry& registry, const Manifest& manifest) {
    auto patterns = manifest.capability.opener_allow;
    registry.add("opener", "open_url", [patterns](App&, Call call) {
        auto url = string_arg(call, "url", false);
        if (!url) return answer(call, Err{url.error()});
        if (!opener_allows(patterns, **url)) return answer(call, Err{"Not allowed to open url " + **url});
        open_with_default_handler(**url, [call = std::move(call)](Result<json> outcome) { answer(call, std::move(outcome)); });
    });
}

}  // namespace vebo
