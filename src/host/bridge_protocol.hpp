// The wire format of the script bridge, kept apart from WebKit so it can be tested.
//   page → native: { "cmd": "<name>", "args": { ... } }
//   native → page: { "ok": value } | { "bytes": "<base64>" } | { "err": "<text>" }
#pragma once

#include <cstdint>
#include <string>

#include "host/result.hpp"

namespace vebo {

struct BridgeRequest {
    std::string cmd;
    json args;
};

Result<BridgeRequest> parse_bridge_request(const std::string& text);
json bridge_envelope(const Result<Reply>& outcome);
// Scripts run in the page for channel messages and events.
std::string channel_delivery_script(std::uint64_t channel, const json& message);
std::string event_script(const std::string& event, const json& payload);

std::string base64_encode(const std::vector<std::uint8_t>& bytes);
Result<std::vector<std::uint8_t>> base64_decode(const std::string& text);

}  // namespace vebo
