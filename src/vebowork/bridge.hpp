// The native side's only way into a task page: the call text of one page-script call,
// its evaluation in the task window, and the unwrapping of the answer.
#pragma once

#include <string>

#include "host/app.hpp"
#include "host/result.hpp"

namespace vebo {

inline constexpr std::size_t kAnswerLimitBytes = 524288;

// "(()=>{" + the page script + ";return _veboworkJSON(action,expected,target,value);})()".
std::string script(const std::string& action, const json& expected, const json& target, const std::string& value);

// Runs the call text in the window of the live session `id` and gives the page script's
// answer (an answer carrying "error" is a success here; callers decide).
Result<json> evaluate(App& app, const std::string& id, const std::string& call_text);

// Undoes up to three layers of JSON-string wrapping.
Result<json> unwrap_response(const json& value);

}  // namespace vebo
