// The environment a project command runs in: the merged PATH, and git told to run no hook
// unless the caller says the user allowed it.
#pragma once

#include <string>
#include <vector>

namespace vebo {

// A repository the user opened is not one the user vouches for: its hooks (post-index-change
// runs on a plain git status) stay off unless the user approved a command that needs them.
enum class GitHooks { Off, AsConfigured };

// `base` ("NAME=value" entries) with PATH set to `path`. With hooks off, core.hooksPath points at
// /dev/null through git's environment settings (GIT_CONFIG_COUNT, GIT_CONFIG_KEY_n,
// GIT_CONFIG_VALUE_n), which outrank every configuration file; the entry goes after any the
// environment already holds, and replaces them only when their count is one git would refuse.
std::vector<std::string> command_environment(const std::vector<std::string>& base, const std::string& path,
                                             GitHooks hooks);

// The process's own environment, as entries.
std::vector<std::string> current_environment();

}  // namespace vebo
