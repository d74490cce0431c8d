// The task browser's commands; each runs on a pool thread and accepts only the window "main".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/app.hpp"
#include "host/invoke.hpp"

namespace vebo {

Result<json> work_start(App& app, const Caller& caller, const std::string& url, const std::vector<std::string>& sites);
Result<json> work_observe(App& app, const Caller& caller, const std::string& id);
Result<json> work_navigate(App& app, const Caller& caller, const std::string& id, const std::string& kind);
Result<json> work_prepare(App& app, const Caller& caller, const std::string& id, const std::string& action,
                          std::uint64_t target, const std::optional<std::string>& value);
Result<json> work_decide(App& app, const Caller& caller, const std::string& id, std::uint64_t ticket, bool approve);
Result<json> work_stop(App& app, const Caller& caller, const std::optional<std::string>& id);

}  // namespace vebo
