// The application handle: what a desktop framework would hand to command bodies. It holds
// the typed state registry, the runtime, the settings and a few host operations that
// the GTK layer fills in (tests fill them with fakes). No GTK header is needed to use it.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>

#include "host/result.hpp"
#include "host/runtime.hpp"
#include "host/task_windows.hpp"

namespace vebo {

// Build settings compiled in from config/settings.json.
struct Settings {
    std::string service_origin;
    std::string identifier;
    std::string updater_pubkey;
};

const Settings& build_settings();

class App {
public:
    explicit App(Settings settings = build_settings(), Runtime::MainPoster poster = {});
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // Registers the one instance of T for the process; a second registration of the
    // same type is refused (returns false) and leaves the first in place.
    template <class T>
    bool manage(std::shared_ptr<T> state) {
        std::lock_guard lock(states_mu_);
        return states_.emplace(std::type_index(typeid(T)), std::move(state)).second;
    }
    template <class T>
    T* try_state() {
        std::lock_guard lock(states_mu_);
        auto it = states_.find(std::type_index(typeid(T)));
        return it == states_.end() ? nullptr : static_cast<T*>(it->second.get());
    }
    // The registered T; registration happens at start-up before any command runs.
    template <class T>
    T& state() {
        T* s = try_state<T>();
        if (!s) throw std::logic_error(std::string("state not managed: ") + typeid(T).name());
        return *s;
    }

    Runtime& runtime() { return runtime_; }
    const Settings& settings() const { return settings_; }

    // $XDG_DATA_HOME/<identifier>, not created here.
    Result<std::filesystem::path> data_dir() const;
    void set_data_dir(std::filesystem::path dir) { data_dir_override_ = std::move(dir); }

    // Host operations, set by the GTK layer at start-up (tests set fakes). Each may be
    // called from any thread; the GTK side hops to the main thread itself.
    std::function<void(int)> exit;  // ends the main loop with this exit code
    std::function<void()> restart;  // ends the loop and starts the program again
    // Sends an event to the main window's page (window.__vebo.emit).
    std::function<void(const std::string& event, const json& payload)> emit;
    // Shows the folder chooser over the window `parent_label`, starting in `start`;
    // blocks the calling (non-main) thread; nothing when the user cancels.
    std::function<std::optional<std::string>(const std::string& title, const std::string& parent_label,
                                             const std::optional<std::string>& start)>
        pick_folder;
    // Shows the save dialog over the window `parent_label`, proposing `suggested` in the downloads
    // folder; blocks the calling (non-main) thread; the chosen file, or nothing when the user cancels.
    std::function<std::optional<std::string>(const std::string& suggested, const std::string& parent_label)>
        pick_save_file;
    // Whether a desktop host shows the menu-bar icon now, so that closing the main window
    // hides it instead of quitting. Never from the main thread.
    std::function<bool()> indicator_shown;
    // Opens, drives and closes the task browser's windows.
    TaskWindows task_windows;

private:
    Settings settings_;
    std::mutex states_mu_;
    std::unordered_map<std::type_index, std::shared_ptr<void>> states_;
    std::filesystem::path data_dir_override_;
    // Last, so it is destroyed first: its pool threads finish while the states they use still live.
    Runtime runtime_;
};

}  // namespace vebo
