/*
 * Turns the page's JSON text into a command with arguments, and turns results, channel messages
 * and events into JSON or script for the page. The functions keep no state between calls, and
 * malformed input to parse_bridge_request comes back as an error instead of an exception.
 */
#include "host/bridge_protocol.hpp"

#include <glib.h>

namespace vebo {

Result<BridgeRequest> parse_bridge_request(const std::string& text) {
    // The false argument switches parse exceptions off; bad text gives a discarded value, which
    // the next line tests.
    json message = json::parse(text, nullptr, false);
    if (message.is_discarded() || !message.is_object()) return Err{"invalid bridge message"};
    auto cmd = message.find("cmd");
    if (cmd == message.end() || !cmd->is_string()) return Err{"invalid bridge message: no command name"};
    json args = json::object();
    // Missing and null args both become an empty object; other values are passed on whatever their
    // type.
    if (auto a = message.find("args"); a != message.end() && !a->is_null()) args = *a;
    return BridgeRequest{cmd->get<std::string>(), std::move(args)};
}

json bridge_envelope(const Result<Reply>& outcome) {
    if (!outcome) return json{{"err", outcome.error()}};
    if (const auto* bytes = std::get_if<Bytes>(&*outcome)) return json{{"bytes", base64_encode(bytes->data)}};
    return json{{"ok", std::get<json>(*outcome)}};
}

namespace {
// JSON text is a valid script expression once U+2028/U+2029 are escaped, which dump()
// does with ensure_ascii; invalid UTF-8 is replaced rather than thrown on.
std::string as_script_value(const json& value) {
    return value.dump(-1, ' ', true, json::error_handler_t::replace);
}
}  // namespace

std::string channel_delivery_script(std::uint64_t channel, const json& message) {
    // The guard makes the script do nothing while the page has no window.__vebo; the message is
    // then lost, not queued.
    return "window.__vebo&&window.__vebo.deliver(" + std::to_string(channel) + "," + as_script_value(message) + ")";
}

std::string event_script(const std::string& event, const json& payload) {
    // The event name goes through JSON as well, which quotes and escapes it.
    return "window.__vebo&&window.__vebo.emit(" + as_script_value(json(event)) + "," + as_script_value(payload) + ")";
}

std::string base64_encode(const std::vector<std::uint8_t>& bytes) {
    gchar* text = g_base64_encode(bytes.data(), bytes.size());
    std::string out(text);
    g_free(text);
    return out;
}

Result<std::vector<std::uint8_t>> base64_decode(const std::string& text) {
    // g_base64_decode skips characters outside the alphabet without reporting them, so they have
    // to be refused beforehand.
    for (char c : text) {
        if (!(g_ascii_isalnum(c) || c == '+' || c == '/' || c == '=' || c == '\n' || c == '\r'))
            return Err{"invalid base64 data"};
    }
    gsize size = 0;
    guchar* data = g_base64_decode(text.c_str(), &size);
    std::vector<std::uint8_t> out(data, data + size);
    g_free(data);
    return out;
}

}  // namespace vebo
