// Plugin commands ("plugin:<plugin>|<command>"). The bridge checks the capability grant
// first; a handler then runs on the main thread and answers through the responder
// (handing slow work to the runtime itself).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "host/app.hpp"
#include "host/invoke.hpp"

namespace vebo {

using PluginHandler = std::function<void(App&, Call)>;

class PluginRegistry {
public:
    void add(const std::string& plugin, const std::string& command, PluginHandler handler) {
        handlers_[plugin + "|" + command] = std::move(handler);
    }
    // Hands the call to the handler of `plugin`'s `call.command`; false when there is none.
    bool dispatch(App& app, const std::string& plugin, Call call) const {
        auto it = handlers_.find(plugin + "|" + call.command);
        if (it == handlers_.end()) return false;
        it->second(app, std::move(call));
        return true;
    }

private:
    std::map<std::string, PluginHandler> handlers_;
};

// Splits "plugin:window|minimize" into {"window", "minimize"}; false when malformed.
inline bool split_plugin_command(const std::string& cmd, std::string& plugin, std::string& command) {
    const std::string prefix = "plugin:";
    if (cmd.compare(0, prefix.size(), prefix) != 0) return false;
    auto bar = cmd.find('|', prefix.size());
    if (bar == std::string::npos || bar == prefix.size() || bar + 1 == cmd.size()) return false;
    plugin = cmd.substr(prefix.size(), bar - prefix.size());
    command = cmd.substr(bar + 1);
    return true;
}

}  // namespace vebo
