// Small rules shared by the task browser's commands.
#pragma once

#include <string>

#include "host/app.hpp"
#include "host/invoke.hpp"
#include "vebowork/work_state.hpp"

namespace vebo {

inline constexpr const char* kMainOnly = "Apenas a janela principal pode controlar o VeboWork.";
inline constexpr const char* kBrowserClosed = "Browser fechado.";
inline constexpr const char* kPageChanged = "A página mudou. Observa novamente.";
inline constexpr const char* kNoTaskWindows = "task windows are not available";

// Only the main window drives the task browser; task windows never get this far.
inline bool from_main(const Caller& caller) { return caller.label == "main"; }

inline WorkState& work_state(App& app) { return app.state<WorkState>(); }

inline bool window_exists(App& app, const std::string& label) {
    return app.task_windows.window_exists && app.task_windows.window_exists(label);
}

// The member `key` when `value` is an object that has it.
inline const json* member(const json& value, const char* key) {
    if (!value.is_object()) return nullptr;
    auto it = value.find(key);
    return it == value.end() ? nullptr : &*it;
}

}  // namespace vebo
