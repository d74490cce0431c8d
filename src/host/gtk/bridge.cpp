#include "host/gtk/bridge.hpp"

#include <atomic>

#include "host/bridge_door.hpp"
#include "host/bridge_protocol.hpp"
#include "host/capability.hpp"

namespace vebo {

namespace {

// Ties a handler to its view; `alive` turns false when the view goes, so late replies
// and channel messages are dropped instead of touching a dead view.
struct ViewLink {
    WebKitWebView* view;
    std::string label;
    std::shared_ptr<BridgeRoutes> routes;
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>>(true);
};

// Answers the page's promise with the envelope as JSON text, which the page parses: a
// structured value would cross into the page with its keys reordered. Main thread.
void reply_on_main(JSCContext* context, WebKitScriptMessageReply* reply, const std::string& envelope) {
    JSCValue* value = jsc_value_new_string(context, envelope.c_str());
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
}

std::shared_ptr<Responder> make_responder(App& app, JSCContext* context, WebKitScriptMessageReply* reply) {
    g_object_ref(context);
    webkit_script_message_reply_ref(reply);
    return std::make_shared<Responder>([&app, context, reply](Result<Reply> outcome) {
        std::string envelope = bridge_envelope(outcome).dump(-1, ' ', false, json::error_handler_t::replace);
        auto finish = [context, reply, envelope = std::move(envelope)] {
            reply_on_main(context, reply, envelope);
            webkit_script_message_reply_unref(reply);
            g_object_unref(context);
        };
        // Answers given on the main thread (inline commands, refusals) go out at once.
        if (g_main_context_is_owner(g_main_context_default())) {
            finish();
        } else {
            app.runtime().post_main(std::move(finish));
        }
    });
}

std::function<Channel(std::uint64_t)> channel_opener(App& app, const ViewLink& link) {
    WebKitWebView* view = link.view;
    auto alive = link.alive;
    return [&app, view, alive](std::uint64_t id) {
        return Channel(id, [&app, view, alive, id](const json& message) {
            if (!alive->load()) return false;
            std::string script = channel_delivery_script(id, message);
            app.runtime().post_main([view, alive, script = std::move(script)] {
                if (alive->load()) evaluate_in_page(view, script);
            });
            return true;
        });
    };
}

gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer user_data) {
    auto* link = static_cast<ViewLink*>(user_data);
    App& app = *link->routes->app;
    char* text = jsc_value_to_json(value, 0);
    auto request = parse_bridge_request(text ? text : "");
    g_free(text);
    auto responder = make_responder(app, jsc_value_get_context(value), reply);
    if (!request) {
        responder->answer(Err{request.error()});
        return TRUE;
    }
    Caller caller{link->label};
    auto open_channel = channel_opener(app, *link);

    // Every command, the program's own included: the relay answers only the top frame,
    // and this holds the view itself to the main window on the application's own page.
    const char* uri = webkit_web_view_get_uri(link->view);
    std::string refusal = capability_refusal(*link->routes->capability, link->label, uri ? uri : "", request->cmd);
    if (!refusal.empty()) {
        responder->answer(Err{refusal});
        return TRUE;
    }
    std::string plugin, command;
    if (split_plugin_command(request->cmd, plugin, command)) {
        Call call{command, std::move(request->args), caller, responder, std::move(open_channel)};
        if (!link->routes->plugins->dispatch(app, plugin, std::move(call))) {
            responder->answer(Err{"plugin command " + request->cmd + " not found"});
        }
        return TRUE;
    }
    link->routes->invoke_handler(app, Call{request->cmd, std::move(request->args), caller, responder,
                                                  std::move(open_channel)});
    return TRUE;
}

// Runs `source` at the start of each document of the top frame, in `world` (null: the page's).
void add_top_frame_script(WebKitUserContentManager* manager, const char* source, const char* world) {
    WebKitUserScript* script =
        world ? webkit_user_script_new_for_world(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                 WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world, nullptr, nullptr)
              : webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                       WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(manager, script);
    webkit_user_script_unref(script);
}

}  // namespace

void attach_bridge(WebKitWebView* view, const std::string& label, std::shared_ptr<BridgeRoutes> routes) {
    WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(view);
    auto* link = new ViewLink{view, label, std::move(routes)};
    // Not in the page's world: every frame whose script runs would see it there, and the
    // message carries no word of which frame sent it.
    webkit_user_content_manager_register_script_message_handler_with_reply(manager, "vebo", kBridgeWorld);
    add_top_frame_script(manager, bridge_relay_script(), kBridgeWorld);
    add_top_frame_script(manager, bridge_marker_script(), nullptr);
    g_signal_connect_data(manager, "script-message-with-reply-received::vebo", G_CALLBACK(on_message), link,
                          [](gpointer p, GClosure*) { delete static_cast<ViewLink*>(p); }, GConnectFlags(0));
    auto* alive = new std::shared_ptr<std::atomic<bool>>(link->alive);
    g_signal_connect_data(view, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer p) {
                              (*static_cast<std::shared_ptr<std::atomic<bool>>*>(p))->store(false);
                          }),
                          alive, [](gpointer p, GClosure*) { delete static_cast<std::shared_ptr<std::atomic<bool>>*>(p); },
                          GConnectFlags(0));
}

void evaluate_in_page(WebKitWebView* view, const std::string& script) {
    webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
}

}  // namespace vebo
