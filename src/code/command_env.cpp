/*
 * Builds a new list from the base entries, leaving out the names about to be set and appending
 * their new values at the end. Removing the old entries first matters because a repeated name
 * could let a program find the stale value. The base itself is not changed.
 */
#include "code/command_env.hpp"

#include <unistd.h>

#include <optional>
#include <string_view>

namespace vebo {

namespace {

std::string_view name_of(std::string_view entry) { return entry.substr(0, entry.find('=')); }

// The value of GIT_CONFIG_COUNT as git reads it: digits only (empty is none), or nothing.
std::optional<unsigned> config_count(const std::vector<std::string>& env) {
    for (const auto& entry : env) {
        if (name_of(entry) != "GIT_CONFIG_COUNT") continue;
        // Without an "=" find gives npos, and npos + 1 is 0, so the name itself is scanned and
        // refused as not digits.
        std::string_view digits = std::string_view(entry).substr(entry.find('=') + 1);
        unsigned count = 0;
        for (char c : digits) {
            // The bound is tested before the multiplication, so count cannot pass 1000009 or
            // overflow.
            if (c < '0' || c > '9' || count > 100000) return std::nullopt;
            count = count * 10 + static_cast<unsigned>(c - '0');
        }
        return count;
    }
    return 0u;
}

}  // namespace

std::vector<std::string> command_environment(const std::vector<std::string>& base, const std::string& path,
                                             GitHooks hooks) {
    // A count of 2 means that entries 0 and 1 are taken, so ours becomes entry 2 and the count 3.
    // An unreadable count gives index 0.
    const unsigned index = hooks == GitHooks::Off ? config_count(base).value_or(0) : 0;
    const std::string key = "GIT_CONFIG_KEY_" + std::to_string(index);
    const std::string value = "GIT_CONFIG_VALUE_" + std::to_string(index);
    std::vector<std::string> env;
    for (const auto& entry : base) {
        std::string_view name = name_of(entry);
        if (name == "PATH") continue;
        if (hooks == GitHooks::Off && (name == "GIT_CONFIG_COUNT" || name == key || name == value)) continue;
        env.push_back(entry);
    }
    env.push_back("PATH=" + path);
    if (hooks == GitHooks::Off) {
        env.push_back("GIT_CONFIG_COUNT=" + std::to_string(index + 1));
        env.push_back(key + "=core.hooksPath");
        env.push_back(value + "=/dev/null");
    }
    return env;
}

std::vector<std::string> current_environment() {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    return env;
}

}  // namespace vebo
