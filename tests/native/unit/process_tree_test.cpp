// Finding the app's helper processes and their memory in /proc.
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <fstream>

#include "host/engine_processes_end.hpp"
#include "host/process_tree.hpp"
#include "support/test_app.hpp"

using namespace vebo;
namespace fs = std::filesystem;

namespace {

TEST(ProcessTree, ReadsTheResidentSizeFromAStatusText) {
    struct Row {
        const char* status;
        std::optional<std::uint64_t> bytes;
    };
    const Row rows[] = {
        {"Name:\tWebKitWebProces\nVmPeak:\t 900 kB\nVmRSS:\t  5360000 kB\nRssAnon:\t 12 kB\n", 5360000ull * 1024},
        {"VmRSS:\t0 kB\n", 0},
        // A kernel thread has no memory lines; a torn read has no unit.
        {"Name:\tkthreadd\nState:\tS\n", std::nullopt},
        {"VmRSS:\t  12", std::nullopt},
        // Only a line that starts with the key counts.
        {"XVmRSS:\t 1 kB\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& row : rows) EXPECT_EQ(resident_bytes_in_status(row.status), row.bytes) << row.status;
}

TEST(ProcessTree, ReadsTheParentPastAnyNameInAStatText) {
    struct Row {
        const char* stat;
        std::optional<pid_t> parent;
    };
    const Row rows[] = {
        {"4242 (WebKitWebProces) S 4000 4000 1 0", 4000},
        {"7 (a) b) (c) R 12 7 7", 12},
        {"7 (name with spaces) S 1 1", 1},
        {"7 (cut", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& row : rows) EXPECT_EQ(parent_in_stat(row.stat), row.parent) << row.stat;
}

// A folder laid out as /proc: the app (100) started a web, a network and a shell process; the
// shell started its own child, and the web process one of the engine's (a sandbox's helper).
struct FakeProc {
    fs::path root = fresh_temp_dir("vebo-proc-");
    ~FakeProc() { fs::remove_all(root); }
    void process(pid_t pid, pid_t parent, const std::string& name, const std::string& status = "") const {
        const fs::path dir = root / std::to_string(pid);
        fs::create_directories(dir / "task" / std::to_string(pid));
        std::ofstream(dir / "stat") << pid << " (" << name << ") S " << parent << " 1 1 0";
        std::ofstream(dir / "comm") << name.substr(0, 15) << "\n";
        std::ofstream(dir / "status") << status;
    }
    void family() const {
        process(1, 0, "init");
        process(100, 1, "vebochat");
        process(101, 100, "WebKitWebProcess", "VmRSS:\t 2100000 kB\n");
        process(102, 100, "WebKitNetworkProcess");
        process(103, 100, "bash");
        process(104, 103, "sleep");
        process(105, 101, "WebKitGPUProcess");
        process(200, 1, "WebKitWebProcess");  // another app's
    }
};

std::vector<pid_t> sorted(std::vector<pid_t> pids) {
    std::sort(pids.begin(), pids.end());
    return pids;
}

TEST(ProcessTree, FindsTheEngineProcessesAmongDescendantsOnly) {
    FakeProc proc;
    proc.family();
    EXPECT_EQ(sorted(descendants_of(100, proc.root)), (std::vector<pid_t>{101, 102, 103, 104, 105}));
    EXPECT_EQ(sorted(engine_processes_of(100, proc.root)), (std::vector<pid_t>{101, 102, 105}));
    EXPECT_EQ(web_processes_of(100, proc.root), (std::vector<pid_t>{101}));
    EXPECT_EQ(resident_bytes(101, proc.root), 2100000ull * 1024);
    EXPECT_EQ(resident_bytes(999, proc.root), std::nullopt);
    EXPECT_EQ(process_name(999, proc.root), "");
    EXPECT_TRUE(descendants_of(999, proc.root).empty());
}

TEST(ProcessTree, PrefersTheThreadsOwnListsOfChildren) {
    FakeProc proc;
    proc.family();
    // Lists that disagree with the parents in the stat files: they win where the kernel has them.
    std::ofstream(proc.root / "100/task/100/children") << "101 ";
    std::ofstream(proc.root / "101/task/101/children") << "";
    fs::create_directories(proc.root / "100/task/150");
    std::ofstream(proc.root / "100/task/150/children") << "102 ";
    EXPECT_EQ(sorted(descendants_of(100, proc.root)), (std::vector<pid_t>{101, 102}));
}

TEST(ProcessTree, SeesARealChildInThisProcess) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        pause();
        _exit(0);
    }
    const auto found = descendants_of(getpid());
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    EXPECT_NE(std::find(found.begin(), found.end(), child), found.end());
    EXPECT_GT(resident_bytes(getpid()).value_or(0), 0u);
}

}  // namespace

namespace {

// A child named as one of the engine's processes. A stand-in for a network process reads
// `until_closed` and ends by itself when nothing holds its other end any more, as the engine's
// does when the app's connection closes.
pid_t engine_like_child(const char* name, int until_closed = -1) {
    const pid_t child = fork();
    if (child != 0) return child;
    prctl(PR_SET_NAME, name);
    // Holds nothing of the test's but its own end.
    if (until_closed > 3) syscall(SYS_close_range, 3, until_closed - 1, 0);
    syscall(SYS_close_range, std::max(until_closed + 1, 3), ~0U, 0);
    char byte;
    if (until_closed >= 0) {
        while (read(until_closed, &byte, 1) > 0) {
        }
        _exit(0);
    }
    for (;;) pause();
}

// How a child ended: its status, once it has, within a bound generous for a busy machine.
std::optional<int> ended(pid_t pid, int seconds) {
    for (int i = 0; i < seconds * 20; ++i) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return status;
        usleep(50'000);
    }
    return std::nullopt;
}

TEST(EngineProcessesEnd, KillsWebProcessesAtOnceAndLetsTheNetworkProcessEndByItself) {
    int connection[2];
    ASSERT_EQ(pipe(connection), 0);
    const pid_t web = engine_like_child("WebKitWebProces");
    const pid_t network = engine_like_child("WebKitNetworkPr", connection[0]);
    close(connection[0]);
    const pid_t stuck_helper = engine_like_child("WebKitGPUProces");
    const pid_t other = engine_like_child("bash");
    // Both named before the look.
    for (pid_t pid : {web, network, stuck_helper, other}) {
        for (int i = 0; i < 200 && process_name(pid) == "vebo_unit_tests"; ++i) usleep(10'000);
    }

    end_engine_processes_at_exit(std::chrono::seconds(3));
    int status = 0;
    EXPECT_EQ(waitpid(network, &status, WNOHANG), 0) << "the network process was not given its moment";
    // The app's end closes its connection; the process left behind must not hold it open.
    close(connection[1]);

    const auto web_end = ended(web, 20);
    const auto network_end = ended(network, 20);
    const auto helper_end = ended(stuck_helper, 20);
    ASSERT_TRUE(web_end && network_end && helper_end);
    EXPECT_TRUE(WIFSIGNALED(*web_end) && WTERMSIG(*web_end) == SIGKILL);
    EXPECT_TRUE(WIFEXITED(*network_end)) << "killed instead of ending by itself";
    EXPECT_TRUE(WIFSIGNALED(*helper_end) && WTERMSIG(*helper_end) == SIGKILL);
    EXPECT_EQ(waitpid(other, &status, WNOHANG), 0) << "a process that is not the engine's was ended";
    kill(other, SIGKILL);
    waitpid(other, nullptr, 0);
}

}  // namespace
