// The headless page browser's commands; answered on the command lane.
#pragma once

#include <string>

#include "host/channel.hpp"
#include "host/result.hpp"
#include "pagina/browser_state.hpp"

namespace vebo {

Result<json> code_browser_open(BrowserState& state, Channel on_message);
Result<json> code_browser_send(BrowserState& state, const std::string& id, const std::string& message);
Result<json> code_browser_close(BrowserState& state, const std::string& id);

}  // namespace vebo
