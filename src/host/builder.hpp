// The application builder: what start-up registers, in order, before the loop runs.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "host/app.hpp"
#include "host/invoke.hpp"
#include "host/manifest.hpp"
#include "host/plugins.hpp"

namespace vebo {

enum class WindowEvent { Resized, Focused, Unfocused, ThemeChanged, CloseRequested, Destroyed };
enum class PageLoad { Started, Finished };
enum class RunEvent { Ready, Reopen, ExitRequested, Exit };

struct Builder {
    using PluginInit = std::function<void(App&, PluginRegistry&, const Manifest&)>;
    // Plugins in registration order.
    std::vector<std::pair<std::string, PluginInit>> plugins;
    std::function<void(App&, Call)> invoke_handler;
    std::function<Result<json>(App&, PluginRegistry&, const Manifest&)> setup;
    std::function<void(App&, const std::string& label, PageLoad)> on_page_load;
    // Answers true to prevent a close request.
    std::function<bool(App&, const std::string& label, WindowEvent)> on_window_event;

    Builder& plugin(std::string name, PluginInit init) {
        plugins.emplace_back(std::move(name), std::move(init));
        return *this;
    }
    // Registers one state object; a second object of the same type is a programming error.
    template <class T>
    Builder& manage(App& app, std::shared_ptr<T> state) {
        if (!app.manage(std::move(state))) throw std::logic_error("state already managed for this type");
        return *this;
    }
};

}  // namespace vebo
