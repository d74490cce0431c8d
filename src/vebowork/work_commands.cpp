/*
 * Each command ignores its arguments and at once answers with not_ready under its own name, so a
 * caller can tell which one replied. None of them takes the WorkState lock, checks the caller's
 * label or touches a session or window.
 */
#include "vebowork/work_commands.hpp"

#include "lib/not_ready.hpp"

namespace vebo {

Result<json> work_start(App&, const Caller&, const std::string&, const std::vector<std::string>&) {
    return not_ready("work_start");
}
Result<json> work_observe(App&, const Caller&, const std::string&) { return not_ready("work_observe"); }
Result<json> work_navigate(App&, const Caller&, const std::string&, const std::string&) {
    return not_ready("work_navigate");
}
Result<json> work_prepare(App&, const Caller&, const std::string&, const std::string&, std::uint64_t,
                          const std::optional<std::string>&) {
    return not_ready("work_prepare");
}
Result<json> work_decide(App&, const Caller&, const std::string&, std::uint64_t, bool) {
    return not_ready("work_decide");
}
Result<json> work_stop(App&, const Caller&, const std::optional<std::string>&) { return not_ready("work_stop"); }

}  // namespace vebo
