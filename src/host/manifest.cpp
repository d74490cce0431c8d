/*
 * Turns the manifest and capability JSON texts into one Manifest value. The overload without
 * arguments passes the generated constants to the other, which parses both texts, copies the
 * fields out and renders the content policy twice through join_policy, once plain and once with
 * the development sources. A missing key, a wrong type or malformed JSON throws inside that one
 * try block and comes back as an Err, so a caller never gets a half-filled Manifest.
 */
#include "host/manifest.hpp"

#include "generated/settings_data.hpp"

namespace vebo {

namespace {

// Expects an array of [name, [sources]] pairs, which keeps the directives in their written order,
// and an optional object from directive name to more sources. Pairs are joined by "; ", so [["a",
// ["x", "y"]], ["b", ["z"]]] gives "a x y; b z".
std::string join_policy(const json& directives, const json* extra) {
    std::string text;
    for (const auto& d : directives) {
        const std::string name = d.at(0).get<std::string>();
        std::vector<std::string> sources;
        for (const auto& s : d.at(1)) sources.push_back(s.get<std::string>());
        if (extra && extra->contains(name)) {
            // Development sources go before the service origin, the last source.
            auto at = sources.end();
            if (sources.size() > 1 && sources.back().find("://") != std::string::npos) at = sources.end() - 1;
            std::vector<std::string> added;
            for (const auto& s : (*extra)[name]) added.push_back(s.get<std::string>());
            sources.insert(at, added.begin(), added.end());
        }
        if (!text.empty()) text += "; ";
        text += name;
        for (const auto& s : sources) text += " " + s;
    }
    return text;
}

}  // namespace

Result<Manifest> build_context(const std::string& manifest_json, const std::string& capability_json,
                               const std::string& identifier, const std::string& service_origin) {
    try {
        const json m = json::parse(manifest_json);
        const json c = json::parse(capability_json);
        Manifest out;
        out.product_name = m.at("productName");
        out.version = m.at("version");
        out.description = m.at("description");
        out.identifier = identifier;
        out.service_origin = service_origin;
        const json& w = m.at("app").at("windows").at(0);
        // The values are matched to WindowConfig by position, so this order must follow the
        // struct's; two swapped booleans would still compile.
        out.main_window = WindowConfig{w.at("label"),     w.at("url"),       w.at("title"),     w.at("width"),
                                       w.at("height"),    w.at("minWidth"),  w.at("minHeight"), w.at("resizable"),
                                       w.at("visible"),   w.at("focus"),     w.at("decorations")};
        const json& security = m.at("app").at("security");
        out.csp = join_policy(security.at("csp"), nullptr);
        // The extras only widen directives that "csp" already has; a name found in "devCspExtra"
        // alone is dropped.
        out.dev_csp = join_policy(security.at("csp"), &security.at("devCspExtra"));
        out.deep_link_schemes = m.at("plugins").at("deep-link").at("desktop").at("schemes");
        out.updater_endpoints = m.at("plugins").at("updater").at("endpoints");
        out.updater_pubkey = m.at("plugins").at("updater").at("pubkey");
        for (const auto& label : c.at("windows")) out.capability.windows.insert(label.get<std::string>());
        for (const auto& [plugin, commands] : c.at("plugins").items()) {
            for (const auto& cmd : commands) out.capability.commands.insert("plugin:" + plugin + "|" + cmd.get<std::string>());
        }
        out.capability.fs_allow = c.at("scopes").at("fs").at("allow");
        out.capability.opener_allow = c.at("scopes").at("opener").at("allow");
        return out;
    } catch (const std::exception& e) {
        return Err{std::string("failed to read the application manifest: ") + e.what()};
    }
}

Result<Manifest> build_context() {
    return build_context(kManifestJson, kCapabilityJson, kIdentifier,
                         kServiceOrigin);
}

}  // namespace vebo
