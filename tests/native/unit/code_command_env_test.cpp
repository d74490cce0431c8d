// The environment of a project command: PATH replaced, and git's hooks turned off through
// environment settings appended after those the environment already holds.
#include <gtest/gtest.h>

#include "code/command_env.hpp"

using namespace vebo;

namespace {

using Env = std::vector<std::string>;

// Whole vectors are compared, so order counts as well as content: the entries kept from the base
// come first, then PATH, the new count, and the added key and value.
TEST(CommandEnv, AppendsTheHooksSettingAfterThoseAlreadyThere) {
    struct Row {
        const char* what;
        Env base;
        Env expected;
    };
    // The result when no earlier setting survives: one pair, at index 0.
    const Env off = {"PATH=/usr/bin", "GIT_CONFIG_COUNT=1", "GIT_CONFIG_KEY_0=core.hooksPath",
                     "GIT_CONFIG_VALUE_0=/dev/null"};
    // With a count of 2, the pairs 0 and 1 stay, the added pair takes index 2 and the count
    // becomes 3. The stale pair already at index 2 has to go, or the same names would stand twice
    // in the environment.
    for (const auto& row : std::vector<Row>{
             {"none before",
              {"HOME=/h", "PATH=.:/bin"},
              {"HOME=/h", "PATH=/usr/bin", "GIT_CONFIG_COUNT=1", "GIT_CONFIG_KEY_0=core.hooksPath",
               "GIT_CONFIG_VALUE_0=/dev/null"}},
             {"an empty count reads as none", {"GIT_CONFIG_COUNT="}, off},
             {"two before",
              {"GIT_CONFIG_COUNT=2", "GIT_CONFIG_KEY_0=a.b", "GIT_CONFIG_VALUE_0=1", "GIT_CONFIG_KEY_1=c.d",
               "GIT_CONFIG_VALUE_1=2", "GIT_CONFIG_KEY_2=stale", "GIT_CONFIG_VALUE_2=stale"},
              {"GIT_CONFIG_KEY_0=a.b", "GIT_CONFIG_VALUE_0=1", "GIT_CONFIG_KEY_1=c.d", "GIT_CONFIG_VALUE_1=2", "PATH=/usr/bin",
               "GIT_CONFIG_COUNT=3", "GIT_CONFIG_KEY_2=core.hooksPath", "GIT_CONFIG_VALUE_2=/dev/null"}},
             {"a count git would refuse is replaced",
              {"GIT_CONFIG_COUNT=1x", "GIT_CONFIG_KEY_0=core.hooksPath", "GIT_CONFIG_VALUE_0=.githooks"},
              off},
             {"a count past any real one is replaced", {"GIT_CONFIG_COUNT=99999999999999999999"}, off},
         }) {
        EXPECT_EQ(command_environment(row.base, "/usr/bin", GitHooks::Off), row.expected) << row.what;
    }
}

TEST(CommandEnv, LeavesGitsSettingsAloneWhenHooksMayRun) {
    // PATH comes first here but last in the result: it is replaced by removing the old entry and
    // appending a new one, while the count stays 1.
    Env base = {"PATH=.", "GIT_CONFIG_COUNT=1", "GIT_CONFIG_KEY_0=a.b", "GIT_CONFIG_VALUE_0=1", "LANG=C"};
    EXPECT_EQ(command_environment(base, "/bin", GitHooks::AsConfigured),
              (Env{"GIT_CONFIG_COUNT=1", "GIT_CONFIG_KEY_0=a.b", "GIT_CONFIG_VALUE_0=1", "LANG=C", "PATH=/bin"}));
}

}  // namespace
