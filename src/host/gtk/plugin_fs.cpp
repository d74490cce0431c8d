// plugin:fs|write_file {path, data: {bytes: base64}}: writes raw bytes inside the write
// scope (the downloads folder, or a file picked in the save dialog). `options` is accepted
// and ignored. The write runs on the pool, off the main thread.
#include <glib.h>

#include <vector>

#include "host/gtk/plugin_support.hpp"
#include "host/scopes.hpp"

namespace vebo {

namespace {

Result<std::vector<std::uint8_t>> bytes_arg(const Call& call) {
    const json* data = call.args.is_object() && call.args.contains("data") ? &call.args["data"] : nullptr;
    if (!data) return invalid_arg(call, "data", "command write_file missing required key data");
    const json* b64 = data->is_object() && data->contains("bytes") ? &(*data)["bytes"] : nullptr;
    if (!b64 || !b64->is_string()) return invalid_arg(call, "data", "invalid type: expected raw bytes");
    const std::string& text = b64->get_ref<const std::string&>();
    gsize length = 0;
    guchar* raw = g_base64_decode(text.c_str(), &length);
    std::vector<std::uint8_t> bytes(raw, raw + length);
    g_free(raw);
    return bytes;
}

}  // namespace

void register_fs_plugin(App&, PluginRegistry& registry) {
    registry.add("fs", "write_file", [](App& app, Call call) {
        auto path = string_arg(call, "path", false);
        if (!path) return answer(call, Err{path.error()});
        auto bytes = bytes_arg(call);
        if (!bytes) return answer(call, Err{bytes.error()});
        auto* scope = app.try_state<WriteScope>();
        if (!scope) return answer(call, Err{"forbidden path: " + **path});
        app.runtime().spawn([scope, call = std::move(call), target = **path, data = std::move(*bytes)] {
            auto written = write_in_scope(*scope, target, data);
            answer(call, written ? Result<json>(json(nullptr)) : Result<json>(Err{written.error()}));
        });
    });
}

}  // namespace vebo
