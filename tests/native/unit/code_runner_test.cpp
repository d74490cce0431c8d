// The shell runner through the dispatcher: exit codes, captured output, time limit,
// cancellation and many runs at once.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include <signal.h>
#include <unistd.h>

#include "code/runner.hpp"
#include "code_support.hpp"

using namespace vebo;
using namespace std::chrono_literals;

namespace {

// Gone, or a zombie nobody has reaped yet: either way it no longer runs.
bool stops_running(pid_t pid) {
    for (int i = 0; i < 100; ++i) {
        std::string stat = file_text("/proc/" + std::to_string(pid) + "/stat");
        auto close = stat.rfind(')');
        if (stat.empty() || (close != std::string::npos && stat.substr(close + 2, 1) == "Z")) return true;
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

struct Runner : CodeProject {
    json args(const std::string& command, json run_id = nullptr, json timeout = nullptr) {
        return {{"root", root.string()}, {"command", command}, {"runId", run_id}, {"timeoutMs", timeout}};
    }
    json sh(const std::string& command, json run_id = nullptr, json timeout = nullptr) {
        auto a = run("code_run_command", args(command, run_id, timeout));
        EXPECT_TRUE(a.ok) << command << ": " << a.error;
        return a.value;
    }
};

json output(int code, const std::string& out, const std::string& err, bool timed_out = false, bool cancelled = false) {
    json o = json::object();
    o["code"] = code;
    o["stdout"] = out;
    o["stderr"] = err;
    o["timedOut"] = timed_out;
    o["cancelled"] = cancelled;
    return o;
}

TEST(Runner, RepliesWithStatusAndOutputs) {
    Runner r;
    write_file(r.root / "here.txt", "");
    struct Row {
        const char* command;
        json expected;
    };
    for (const auto& row : std::vector<Row>{
             {"echo hi", output(0, "hi\n", "")},
             {"echo oops >&2; exit 3", output(3, "", "oops\n")},
             {"kill -9 $$", output(-1, "", "")},
             {"ls", output(0, "here.txt\n", "")},
             {"cat; echo read=$?", output(0, "read=0\n", "")},
             {"printf 'a\\xff\\xfeb\\xc3'", output(0, "a\xEF\xBF\xBD\xEF\xBF\xBD" "b\xEF\xBF\xBD", "")},
             {"exec 1>&-; sleep 0.2; echo still >&2", output(0, "", "still\n")},
         }) {
        EXPECT_EQ(r.sh(row.command).dump(), row.expected.dump()) << row.command;
    }
}

TEST(Runner, KeepsTheLastBytesOfEachStream) {
    Runner r;
    json o = r.sh("head -c 1048576 /dev/zero | tr '\\0' a; printf END; head -c 300000 /dev/zero | tr '\\0' b >&2");
    std::string out = o["stdout"], err = o["stderr"];
    EXPECT_EQ(out.size(), 262144u);
    EXPECT_EQ(out.substr(out.size() - 4), "aEND");
    EXPECT_EQ(err, std::string(262144, 'b'));

    // The kept tail begins inside a two-byte character.
    std::string tail = r.sh("printf '\\303\\251'; head -c 262143 /dev/zero | tr '\\0' c")["stdout"];
    EXPECT_EQ(tail, "\xEF\xBF\xBD" + std::string(262143, 'c'));
}

TEST(Runner, TimeLimitKillsTheWholeGroup) {
    Runner r;
    auto start = std::chrono::steady_clock::now();
    // A limit long enough for the shell to name its child even on a busy machine, and far
    // below the 30 s the group would otherwise run.
    json o = r.sh("echo before; sleep 30 & echo $!; sleep 30", nullptr, 3000);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 20s);
    EXPECT_EQ(o["code"], -1);
    EXPECT_EQ(o["timedOut"], true);
    EXPECT_EQ(o["cancelled"], false);
    std::string out = o["stdout"];
    ASSERT_EQ(out.substr(0, 7), "before\n");
    EXPECT_TRUE(stops_running(std::stoi(out.substr(7))));
}

TEST(Runner, CancelBeforeTheRunStartsNothing) {
    Runner r;
    EXPECT_EQ(r.run("code_cancel_command", {{"runId", "early"}}).value, json(nullptr));
    EXPECT_EQ(r.sh("touch ran", "early").dump(), output(-1, "", "", false, true).dump());
    EXPECT_FALSE(fs::exists(r.root / "ran"));
    // The entry went with the cancelled run: the same id runs normally now.
    EXPECT_EQ(r.sh("echo again", "early")["stdout"], "again\n");
    EXPECT_TRUE(r.state().runs.empty());
}

TEST(Runner, CancelDuringTheRunKillsTheWholeGroup) {
    Runner r;
    // The shell marks when its children run, so the cancel never lands before them on a slow machine.
    const std::string started = ::testing::TempDir() + "runner-cancel-started";
    std::remove(started.c_str());
    auto pending = call_async(*r.app, "code_run_command",
                              r.args("sleep 30 & echo $!; touch '" + started + "'; sleep 30", "during"));
    for (int i = 0; i < 200 && access(started.c_str(), F_OK) != 0; ++i) std::this_thread::sleep_for(50ms);
    r.run("code_cancel_command", {{"runId", "during"}});
    ASSERT_EQ(pending.wait_for(10s), std::future_status::ready);
    json o = pending.get().value;
    EXPECT_EQ(o["cancelled"], true);
    EXPECT_EQ(o["timedOut"], false);
    EXPECT_EQ(o["code"], -1);
    EXPECT_TRUE(stops_running(std::stoi(o["stdout"].get<std::string>())));
    EXPECT_TRUE(r.state().runs.empty());
}

TEST(Runner, ManyRunsAtOnceEachGetTheirOwnAnswer) {
    Runner r;
    const std::string lone = r.sh("ls /proc/self/fd | tr '\\n' ' ' >&2")["stderr"];
    std::vector<std::future<Answer>> runs;
    for (int i = 0; i < 20; ++i) {
        std::string n = std::to_string(i);
        // Each run lists the descriptors a child of it holds: the same as a lone run's,
        // so no run inherits another's pipes.
        runs.push_back(call_async(*r.app, "code_run_command",
                                  r.args("sleep 0.3; echo " + n + "; ls /proc/self/fd | tr '\\n' ' ' >&2; exit " +
                                             std::to_string(i % 7),
                                         "run-" + n)));
    }
    for (int i = 0; i < 20; ++i) {
        Answer a = runs[i].get();
        ASSERT_TRUE(a.ok) << a.error;
        EXPECT_EQ(a.value["code"], i % 7);
        EXPECT_EQ(a.value["stdout"], std::to_string(i) + "\n");
        EXPECT_EQ(a.value["stderr"], lone) << i;
    }
    EXPECT_TRUE(r.state().runs.empty());
}

TEST(Runner, AProcessHoldingTheOutputOpenDoesNotHoldTheReply) {
    Runner r;
    auto start = std::chrono::steady_clock::now();
    // The holder outlives the reply by far, so a reply that waited for it cannot pass for a
    // slow one.
    json o = r.sh("echo hi; setsid sleep 60 & echo $!");
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
    EXPECT_EQ(o["code"], 0);
    const std::string out = o["stdout"];
    ASSERT_EQ(out.substr(0, 3), "hi\n");
    ::kill(std::stoi(out.substr(3)), SIGKILL);
}

TEST(Runner, UnapprovedFolderRegistersNothing) {
    CodeProject p(false);
    auto a = p.run("code_run_command", {{"root", p.root.string()}, {"command", "touch x"}, {"runId", "r"}});
    EXPECT_FALSE(a.ok);
    EXPECT_TRUE(p.state().runs.empty());
    EXPECT_FALSE(fs::exists(p.root / "x"));
}

TEST(Runner, TimeoutIsClamped) {
    using ms = std::chrono::milliseconds;
    struct Row {
        std::optional<std::uint64_t> given;
        ms expected;
    };
    for (auto row : {Row{std::nullopt, ms(120000)}, Row{0, ms(1000)}, Row{1, ms(1000)}, Row{1000, ms(1000)},
                     Row{45000, ms(45000)}, Row{600001, ms(600000)}, Row{UINT64_MAX, ms(600000)}}) {
        EXPECT_EQ(clamp_timeout(row.given), row.expected);
    }
}

}  // namespace
