// plugin:updater and plugin:process, which the update screens drive.
//   plugin:updater|check {timeout?: ms, headers?: [[name, value], …]}
//     → {rid, currentVersion, version, date, body} or null when nothing newer is offered
//   plugin:updater|download_and_install {rid, onEvent: {__channel: id}} → null once installed;
//     the channel gets {event: "Started", data: {contentLength}}, {event: "Progress",
//     data: {chunkLength}}… and {event: "Finished"} when the download is complete.
//   plugin:process|restart {} → ends the loop and starts the program again.
// Network and disk work runs on the pool; the page's handle is `rid`.
#include <memory>
#include <optional>

#include "host/gtk/desktop.hpp"
#include "host/gtk/plugin_support.hpp"
#include "host/updater.hpp"

namespace vebo {

namespace {

// A JSON number may be held as signed or unsigned, so both forms are tried. 1500 comes back as
// 1500, while -1, 1.5 and the string "7" give nullopt.
std::optional<std::uint64_t> whole_number(const json& v) {
    if (v.is_number_unsigned()) return v.get<std::uint64_t>();
    if (v.is_number_integer() && v.get<std::int64_t>() >= 0) return static_cast<std::uint64_t>(v.get<std::int64_t>());
    return std::nullopt;
}

// A missing or null option leaves its field at the default, and one malformed option refuses the
// whole request.
Result<FeedRequest> feed_request(const Call& call) {
    FeedRequest request;
    // Arguments that are not an object count as an empty one. The const reference keeps the
    // temporary alive to the end of the function.
    const json& args = call.args.is_object() ? call.args : json::object();
    if (auto t = args.find("timeout"); t != args.end() && !t->is_null()) {
        request.timeout_ms = whole_number(*t);
        if (!request.timeout_ms) return invalid_arg(call, "timeout", "invalid type: expected milliseconds");
    }
    if (auto h = args.find("headers"); h != args.end() && !h->is_null()) {
        bool ok = h->is_array();
        for (const auto& pair : ok ? *h : json::array()) {
            // Once `ok` is false it stays false. With [["A","1"],["B"]] the first pair is appended
            // and the second fails, so the half-filled request is dropped below.
            ok = ok && pair.is_array() && pair.size() == 2 && pair[0].is_string() && pair[1].is_string();
            if (ok) request.headers.emplace_back(pair[0].get<std::string>(), pair[1].get<std::string>());
        }
        if (!ok) return invalid_arg(call, "headers", "invalid type: expected a list of [name, value]");
    }
    return request;
}

json update_json(std::uint64_t rid, const Update& u) {
    return {{"rid", rid}, {"currentVersion", u.current_version}, {"version", u.version}, {"date", u.date}, {"body", u.body}};
}

// The arguments are read before the spawn, so a bad one is answered without a pool task. The task
// owns the moved call and answers it from there: an error, null, or the update.
void check(App& app, Call call) {
    auto request = feed_request(call);
    if (!request) return answer(call, Err{request.error()});
    auto* state = app.try_state<UpdaterState>();
    if (!state) return answer(call, Err{"the updater is not set up"});
    app.runtime().spawn([state, call = std::move(call), request = std::move(*request)] {
        auto found = check_for_update(state->config(), request);
        if (!found) return answer(call, Err{found.error()});
        if (!*found) return answer(call, json(nullptr));
        // Remembered before the answer goes out, so the id can already be looked up when the page
        // sends it back.
        auto rid = state->remember(**found);
        answer(call, update_json(rid, **found));
    });
}

// The refusals come first and begin_install last. A return placed after it and before the spawn
// would leave the install marked as running.
void download_and_install_update(App& app, Call call) {
    auto* state = app.try_state<UpdaterState>();
    if (!state) return answer(call, Err{"the updater is not set up"});
    const json& args = call.args.is_object() ? call.args : json::object();
    // The contains test must come first, because operator[] on a const json object requires the
    // key to exist.
    auto rid = args.contains("rid") ? whole_number(args["rid"]) : std::nullopt;
    if (!rid) return answer(call, invalid_arg(call, "rid", "expected the id that check answered"));
    auto update = state->find(*rid);
    if (!update) return answer(call, Err{"unknown update: check for updates again"});
    // Without a usable onEvent the channel stays default-constructed and the install still goes
    // ahead.
    Channel channel;
    if (auto on_event = args.find("onEvent"); on_event != args.end() && on_event->is_object() &&
                                              on_event->contains("__channel") && call.open_channel) {
        if (auto id = whole_number((*on_event)["__channel"])) channel = call.open_channel(*id);
    }
    if (!state->begin_install()) return answer(call, Err{"an update is already being installed"});
    app.runtime().spawn([state, call = std::move(call), update = std::move(*update), channel] {
        auto installed = download_and_install(state->config(), update, [&](const json& e) { channel.send(e); });
        // Runs after failure as well as success, and before the answer, so a page that tries again
        // on hearing it is not refused as already installing.
        state->end_install();
        answer(call, installed ? Result<json>(json(nullptr)) : Result<json>(Err{installed.error()}));
    });
}

}  // namespace

// The commands look the state up again at each call with try_state.
void register_updater_plugins(App& app, PluginRegistry& registry, const Manifest& manifest) {
    UpdaterConfig config;
    config.endpoints = manifest.updater_endpoints;
    config.pubkey = manifest.updater_pubkey;
    config.current_version = manifest.version;
    config.target = default_target();
    config.install_dir = installed_folder();
    config.identifier = manifest.identifier;
    app.manage(std::make_shared<UpdaterState>(std::move(config)));
    registry.add("updater", "check", check);
    registry.add("updater", "download_and_install", download_and_install_update);
    registry.add("process", "restart", [](App& a, Call call) {
        if (!a.restart) return answer(call, Err{"restart is not available"});
        // Answered first, because the restart ends this page.
        answer(call, json(nullptr));
        a.restart();
    });
}

}  // namespace vebo
