// Shared by the plugin files: reading a call's arguments and answering it, and the
// registration of each plugin.
#pragma once

#include <optional>
#include <string>

#include "host/app.hpp"
#include "host/manifest.hpp"
#include "host/plugins.hpp"

namespace vebo {

inline void answer(const Call& call, Result<json> outcome) {
    if (outcome) {
        call.responder->answer(Reply(std::move(*outcome)));
    } else {
        call.responder->answer(Err{outcome.error()});
    }
}

inline Err invalid_arg(const Call& call, const std::string& key, const std::string& why) {
    return Err{"invalid args `" + key + "` for command `" + call.command + "`: " + why};
}

// The argument `key` when it is a string; a missing or null one when `optional`.
inline Result<std::optional<std::string>> string_arg(const Call& call, const std::string& key, bool optional) {
    const json* v = nullptr;
    if (call.args.is_object()) {
        auto it = call.args.find(key);
        if (it != call.args.end()) v = &*it;
    }
    if (!v || v->is_null()) {
        if (optional) return std::optional<std::string>();
        return invalid_arg(call, key, "command " + call.command + " missing required key " + key);
    }
    if (!v->is_string()) return invalid_arg(call, key, "invalid type: expected a string");
    return std::optional<std::string>(v->get<std::string>());
}

void register_opener_plugin(App& app, PluginRegistry& registry, const Manifest& manifest);
void register_deep_link_plugin(App& app, PluginRegistry& registry, const Manifest& manifest);
void register_dialog_plugin(App& app, PluginRegistry& registry);
void register_fs_plugin(App& app, PluginRegistry& registry);
void register_app_plugin(App& app, PluginRegistry& registry);
void register_window_plugin(App& app, PluginRegistry& registry);
void register_event_plugin(App& app, PluginRegistry& registry);

}  // namespace vebo
