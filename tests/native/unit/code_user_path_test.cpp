// The login shell's PATH: reading the probe's answer, merging, and the probe itself
// against small stand-in shells.
#include <gtest/gtest.h>

#include "code/user_path.hpp"
#include "code_support.hpp"

using namespace vebo;

namespace {

TEST(UserPath, ReadsTheValueAfterTheLastMarker) {
    struct Row {
        std::string output;
        std::optional<std::string> expected;
    };
    // The value runs from the last marker to the end of its line, with white space trimmed at both
    // ends, including "\r" and the no-break space "\xC2\xA0". What is left has to be an absolute
    // path, so an empty or relative value counts as no answer.
    for (const auto& row : std::vector<Row>{
             {"\n__VEBO_PATH__/usr/bin:/bin\n", "/usr/bin:/bin"},
             {"Bem-vindo!\nmotd\n\n__VEBO_PATH__/opt/bin\n", "/opt/bin"},
             {"__VEBO_PATH__/old\n__VEBO_PATH__/new\n", "/new"},
             {"__VEBO_PATH__/crlf:/bin\r\n", "/crlf:/bin"},
             {"__VEBO_PATH__  /spaced \xC2\xA0\n", "/spaced"},
             {"__VEBO_PATH__/no/newline", "/no/newline"},
             {"__VEBO_PATH__\n", std::nullopt},
             {"__VEBO_PATH__relative:bin\n", std::nullopt},
             {"__VEBO_PATH__   \n", std::nullopt},
             {"no marker at all\n", std::nullopt},
         }) {
        EXPECT_EQ(marked_path(row.output), row.expected) << row.output;
    }
}

TEST(UserPath, MergePutsTheLoginPathFirstKeepingAbsoluteEntriesOnce) {
    struct Row {
        const char* login;
        const char* app;
        const char* expected;
    };
    // Entries are compared as text, so "/a/" and "/a" both stay. In the first row the login side
    // gives /opt/tool/bin and /usr/bin, and the app side adds only /bin, since its empty entry is
    // dropped and /usr/bin is already there. When no absolute entry is left on either side, the
    // three default folders are used.
    for (const auto& row : std::vector<Row>{
             {"/opt/tool/bin:/usr/bin", "/usr/bin:/bin::/usr/bin", "/opt/tool/bin:/usr/bin:/bin"},
             {"/a/", "/a:/a/", "/a/:/a"},
             {"/a", "", "/a"},
             {".:node_modules/.bin:/usr/bin:", ":bin:/bin", "/usr/bin:/bin"},
             {"./x:~/bin:$HOME/bin:/ok", "", "/ok"},
             {".::node_modules/.bin", "", "/usr/local/bin:/usr/bin:/bin"},
             {"", "", "/usr/local/bin:/usr/bin:/bin"},
         }) {
        EXPECT_EQ(merge_paths(row.login, row.app), row.expected) << row.login << " + " << row.app;
    }
}

struct FakeShell {
    fs::path dir = fresh_temp_dir("vebo-shell-");
    // Each call overwrites the same file, so a path returned earlier then names the newest script.
    fs::path make(const std::string& body) {
        fs::path p = dir / "shell";
        write_file(p, "#!/bin/sh\n" + body);
        fs::permissions(p, fs::perms(0755));
        return p;
    }
    ~FakeShell() { fs::remove_all(dir); }
};

TEST(UserPath, ProbeRunsTheShellsStartUpAndReadsItsPath) {
    FakeShell f;
    // Start-up files that greet and set PATH, then the probe's own command line.
    auto shell = f.make("echo 'Olá!'\nPATH=/opt/tool/bin:/usr/bin:/bin; export PATH\nexec /bin/sh -c \"$2\"\n");
    EXPECT_EQ(resolve_user_path(shell.string()), "/opt/tool/bin:/usr/bin:/bin");
}

TEST(UserPath, ProbeGivesNothingForAShellThatFailsOrHangs) {
    FakeShell f;
    EXPECT_EQ(resolve_user_path((f.dir / "missing").string()), std::nullopt);
    EXPECT_EQ(resolve_user_path(f.make("echo __VEBO_PATH__\nexit 0\n").string()), std::nullopt);
    auto hang = f.make("printf '__VEBO_PATH__/too/late\\n'\nexec sleep 30\n");
    // The script prints a well-formed answer before it hangs, so this also shows that output from
    // a probe that ran out of time is discarded.
    EXPECT_EQ(resolve_user_path(hang.string(), std::chrono::milliseconds(500)), std::nullopt);
}

TEST(UserPath, LoginShellFallsBackToThePasswordDatabase) {
    FakeShell f;
    auto custom = f.make("exit 0\n");
    // The lambda's scope puts SHELL back before the loop below changes it again.
    const std::string from_passwd = [] {
        ScopedEnv none("SHELL", nullptr);
        return login_shell();
    }();
    EXPECT_EQ(from_passwd.front(), '/');
    // An empty value, a bare name, a folder and a missing file are each passed over in favour of
    // the password database.
    for (const char* value : {"", "bash", "/", "/no/such/shell"}) {
        ScopedEnv shell("SHELL", value);
        EXPECT_EQ(login_shell(), from_passwd) << value;
    }
    // Declared after the FakeShell, so SHELL is restored before the script's folder is removed.
    ScopedEnv shell("SHELL", custom.c_str());
    EXPECT_EQ(login_shell(), custom.string());
}

}  // namespace
