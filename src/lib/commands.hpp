// The program's own commands: one registry of 25 names, the guard that keeps task-browser
// windows out, and the dispatcher that reads arguments and runs each body on its thread.
#pragma once

#include <string>

#include "host/app.hpp"
#include "host/invoke.hpp"

namespace vebo {

inline constexpr const char* kWorkWindowRefusal = "VeboWork browser has no app command access";

// Refuses calls from "work-…" windows, hands every other call to the dispatcher.
// Returns whether the call was handled.
bool invoke_guard(App& app, Call call);
// Returns whether the name is one of the 25; when true the call is or will be answered.
bool invoke_dispatch(App& app, Call call);
// The framework's failure for a name outside the registry.
std::string command_not_found(const std::string& name);

// Runs one call from the page: guard, dispatcher, and the not-found failure.
void handle_command(App& app, Call call);

}  // namespace vebo
