// The shell runner in a project someone else prepared: a repository whose settings put its
// hooks where a shell check from the project folder would not look, with a planted index hook;
// and a login PATH that looks programs up in the project, which holds its own "git" and "ls".
#include <gtest/gtest.h>

#include <cstdlib>

#include "code_support.hpp"

using namespace vebo;

namespace {

int shell(const fs::path& cwd, const std::string& command) {
    return std::system(("cd '" + cwd.string() + "' && (" + command + ") >/dev/null 2>&1").c_str());
}

void executable(const fs::path& path, const std::string& body) {
    write_file(path, "#!/bin/sh\n" + body);
    fs::permissions(path, fs::perms(0755));
}

json run_command(CodeProject& p, const std::string& command, json git_hooks = nullptr) {
    auto a = p.run("code_run_command", {{"root", p.root.string()}, {"command", command}, {"gitHooks", git_hooks}});
    EXPECT_TRUE(a.ok) << command << ": " << a.error;
    return a.value;
}

TEST(RunnerInAPreparedProject, GitRunsNoHookUnlessTheCallerAllowsIt) {
    struct Row {
        const char* what;
        const char* configure;
        const char* hooks;    // folder, from the project
        const char* tracked;  // a file of the work tree, from the project
    };
    for (const auto& row : std::vector<Row>{
             {"hooks path ending in a newline", "git config core.hooksPath '.githooks\n'", ".githooks\n", "a.txt"},
             {"work tree in a sub-folder", "git config core.worktree ../app", ".git/hooks", "app/a.txt"},
         }) {
        SCOPED_TRACE(row.what);
        CodeProject p;
        const fs::path marker = p.root.parent_path() / (p.root.filename().string() + "-hook-ran");
        const fs::path tracked = p.root / row.tracked;
        write_file(tracked, "a\n");
        ASSERT_EQ(shell(p.root, std::string("git init -q && ") + row.configure +
                                    " && git add -A && git -c user.name=T -c user.email=t@t commit -qm um"),
                  0);
        executable(p.root / row.hooks / "post-index-change", "echo ran >> '" + marker.string() + "'\n");
        // New file times make the next index refresh rewrite the index, which runs the hook.
        auto touch = [&, shift = 0]() mutable {
            fs::last_write_time(tracked, fs::last_write_time(tracked) - std::chrono::hours(++shift));
        };

        for (const char* command : {"git status", "git diff", "git diff --stat", "git describe --dirty --always"}) {
            touch();
            EXPECT_EQ(run_command(p, command)["code"], 0) << command;
            EXPECT_FALSE(fs::exists(marker)) << command;
        }
        // The fixture is live: git run as configured starts the hook.
        touch();
        EXPECT_EQ(run_command(p, "git status", true)["code"], 0);
        EXPECT_TRUE(fs::exists(marker));
        fs::remove(marker);
    }
}

TEST(RunnerInAPreparedProject, ProgramsComeFromAbsoluteFoldersOnly) {
    CodeProject p;
    const fs::path marker = p.root / "planted-ran";
    for (const char* planted : {"git", "ls", "node_modules/.bin/git", "node_modules/.bin/ls"}) {
        executable(p.root / planted, "echo planted; touch '" + marker.string() + "'\n");
    }
    // A login profile that puts the project's folders first, as developers' shell files do.
    const fs::path profile = fs::path(std::getenv("HOME")) / ".bash_profile";
    write_file(profile, "PATH=\".:node_modules/.bin::$PATH\"; export PATH\n");
    struct RemoveProfile {
        fs::path path;
        ~RemoveProfile() { fs::remove(path); }
    } remove_profile{profile};

    ASSERT_EQ(run_command(p, "echo \"$PATH\" | tr : '\\n' | grep -vc '^/'")["stdout"], "0\n");
    for (const char* command : {"ls", "git --version", "command -v git ls"}) {
        std::string out = run_command(p, command)["stdout"];
        EXPECT_EQ(out.find("planted"), std::string::npos) << command;
        EXPECT_EQ(out.find(p.root.string()), std::string::npos) << command;
    }
    EXPECT_FALSE(fs::exists(marker));
}

}  // namespace
