// The guard and the dispatcher: labels, argument rules, unknown names, one answer per call.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "code/code_state.hpp"
#include "pagina/browser_state.hpp"
#include "support/call.hpp"
#include "support/test_app.hpp"
#include "vebowork/work_state.hpp"

using namespace vebo;
using vebo::call;

namespace {

// The tests call commands from the work, code and browser groups, so the state of each group is
// registered before the first call.
std::unique_ptr<App> app_with_states() {
    auto app = vebo::make_test_app();
    app->manage(std::make_shared<WorkState>());
    app->manage(std::make_shared<CodeState>());
    app->manage(std::make_shared<BrowserState>());
    return app;
}

TEST(Guard, RefusesOnlyTaskWindowLabels) {
    auto app = app_with_states();
    struct Row {
        const char* label;
        bool refused;
    };
    // The prefix "work-" alone decides: it is refused even with nothing after it, while "work" and
    // "worker" lack the hyphen and pass.
    for (auto row : {Row{"work-1", true}, Row{"work-", true}, Row{"work-99", true}, Row{"work", false},
                     Row{"worker", false}, Row{"main", false}, Row{"", false}}) {
        auto a = call(*app, "code_environment", json::object(), row.label);
        if (row.refused) {
            EXPECT_FALSE(a.ok) << row.label;
            EXPECT_EQ(a.error, "VeboWork browser has no app command access") << row.label;
        } else {
            EXPECT_TRUE(a.ok) << row.label;
            // The value shows that the command's body ran, not merely that the guard let the call
            // through.
            EXPECT_EQ(a.value, json(true)) << row.label;
        }
    }
}

// The guard comes before the name lookup: an unknown name from a task window gets the refusal, not
// the not-found message.
TEST(Guard, RefusalRunsNoBodyEvenForUnknownNames) {
    auto app = app_with_states();
    auto a = call(*app, "no_such_command", json::object(), "work-3");
    EXPECT_EQ(a.error, "VeboWork browser has no app command access");
}

TEST(Dispatch, UnknownNamesFailWithNotFoundNamingTheCommand) {
    auto app = app_with_states();
    // Names match exactly, so a trailing space or a change of case makes a known name unknown.
    for (const char* name : {"code_nope", "token_get ", "TOKEN_GET", "", "plugin:app|version"}) {
        auto a = call(*app, name, json::object());
        EXPECT_FALSE(a.ok);
        EXPECT_EQ(a.error, command_not_found(name));
        // For the empty name this holds trivially, since find("") gives 0; the equality above is
        // the real check there.
        EXPECT_NE(a.error.find(name), std::string::npos);
    }
}

TEST(Dispatch, MainCloseActionFollowsTheMenuBarIcon) {
    auto app = app_with_states();
    struct Row {
        std::function<bool()> indicator_shown;
        const char* action;
    };
    // The callback is asked at call time, so one app can serve all three rows. An empty
    // std::function counts as an icon that is not shown, which makes closing quit the app.
    for (const auto& row : {Row{[] { return true; }, "hide"}, Row{[] { return false; }, "quit"}, Row{nullptr, "quit"}}) {
        app->indicator_shown = row.indicator_shown;
        auto a = call(*app, "main_close_action", json::object());
        EXPECT_TRUE(a.ok);
        EXPECT_EQ(a.value, json(row.action));
    }
}

TEST(Dispatch, ArgumentRules) {
    auto app = app_with_states();
    struct Row {
        const char* command;
        json args;
        const char* bad_key;  // nullptr: the arguments are valid
    };
    // The largest unsigned 64-bit value, which the table accepts as a target. One more,
    // 18446744073709551616, is refused, and so are 5.0 and 1e2 although they are whole numbers:
    // the argument has to be written as an integer.
    const json max_u64 = json::parse("18446744073709551615");
    // Null is treated by kind of key: for the required path it is as bad as leaving the key out,
    // while the optional timeoutMs and runId accept it. Arguments that are not an object fail on
    // the command's first key, as the array row shows with root. A list is refused as a whole when
    // one element has the wrong type.
    const std::vector<Row> rows = {
        {"code_read_file", {{"root", "/r"}}, "path"},
        {"code_read_file", {{"root", "/r"}, {"path", nullptr}}, "path"},
        {"code_read_file", {{"root", 5}, {"path", "a"}}, "root"},
        {"code_read_file", json::array(), "root"},
        {"work_prepare", {{"id", "work-1"}, {"action", "click"}, {"target", -1}}, "target"},
        {"work_prepare", {{"id", "work-1"}, {"action", "click"}, {"target", 1.5}}, "target"},
        {"work_prepare", {{"id", "work-1"}, {"action", "click"}, {"target", json::parse("5.0")}}, "target"},
        {"work_prepare", {{"id", "work-1"}, {"action", "click"}, {"target", json::parse("1e2")}}, "target"},
        {"work_prepare", {{"id", "work-1"}, {"action", "click"}, {"target", "5"}}, "target"},
        {"work_prepare", {{"id", "work-1"}, {"action", "click"}, {"target", json::parse("18446744073709551616")}}, "target"},
        {"work_prepare", {{"id", "work-1"}, {"action", "click"}, {"target", max_u64}}, nullptr},
        {"work_prepare", {{"id", "work-1"}, {"action", "click"}, {"target", 0}, {"value", 3}}, "value"},
        {"work_start", {{"url", "https://a.pt"}, {"sites", {"https://b.pt", 1}}}, "sites"},
        {"work_start", {{"url", "https://a.pt"}, {"sites", "https://b.pt"}}, "sites"},
        {"work_start", {{"url", "https://a.pt"}, {"sites", json::array()}}, nullptr},
        {"work_decide", {{"id", "w"}, {"ticket", 1}, {"approve", "yes"}}, "approve"},
        {"work_stop", json::object(), nullptr},
        {"code_run_command", {{"root", "/r"}, {"command", "true"}, {"timeoutMs", nullptr}, {"runId", nullptr}}, nullptr},
        {"code_run_command", {{"root", "/r"}, {"command", "true"}, {"timeoutMs", -5}}, "timeoutMs"},
        {"code_browser_open", {{"onMessage", "x"}}, "onMessage"},
        {"token_set", json::object(), "token"},
    };
    for (const auto& row : rows) {
        auto a = call(*app, row.command, row.args);
        const std::string where = std::string(row.command) + " " + row.args.dump();
        if (row.bad_key) {
            // An assertion, because the checks below read the error text, which means nothing
            // after a success.
            ASSERT_FALSE(a.ok) << where;
            EXPECT_NE(a.error.find(std::string("`") + row.bad_key + "`"), std::string::npos) << where << ": " << a.error;
            EXPECT_NE(a.error.find(row.command), std::string::npos) << where << ": " << a.error;
            // rfind with position 0 can match only at the start, so this is a prefix test.
            EXPECT_EQ(a.error.rfind("invalid args", 0), 0u) << where << ": " << a.error;
        } else {
            // Valid arguments do not promise success: the command may still fail for its own
            // reasons, such as a folder that was not approved. Only an argument error is ruled
            // out.
            EXPECT_TRUE(a.ok || a.error.rfind("invalid args", 0) != 0) << where << ": " << a.error;
        }
    }
}

// With no arguments at all, several keys could be blamed; naming root keeps the message the same
// from run to run.
TEST(Dispatch, FirstBadKeyInTableOrderIsNamed) {
    auto app = app_with_states();
    auto a = call(*app, "code_write_file", json::object());
    EXPECT_NE(a.error.find("`root`"), std::string::npos) << a.error;
    EXPECT_NE(a.error.find("missing required key"), std::string::npos) << a.error;
}

TEST(Dispatch, ComputerInfoKeepsKeyOrder) {
    auto app = app_with_states();
    auto a = call(*app, "code_computer_info", json::object());
    ASSERT_TRUE(a.ok);
    // begin() is the first key in stored order, so a reply whose keys were rearranged to put
    // another one first fails here.
    EXPECT_EQ(a.value.begin().key(), "name");
    EXPECT_EQ(a.value["platform"], "linux");
}

TEST(Dispatch, EveryConcurrentCallIsAnsweredOnce) {
    auto app = app_with_states();
    std::atomic<int> answers{0};
    std::vector<std::future<vebo::Answer>> futures;
    std::vector<std::thread> callers;
    std::mutex mu;
    for (int t = 0; t < 8; ++t) {
        callers.emplace_back([&] {
            for (int i = 0; i < 50; ++i) {
                // Each thread makes 17 calls to code_environment, 17 to work_stop and 16 to a
                // missing name, so successes and failures are mixed across threads.
                const char* name = (i % 3 == 0) ? "code_environment" : (i % 3 == 1) ? "work_stop" : "missing_cmd";
                auto f = vebo::call_async(*app, name, json::object());
                // Taken after the call is made, so the lock guards only the vector and the calls
                // themselves can overlap.
                std::lock_guard lock(mu);
                futures.push_back(std::move(f));
            }
        });
    }
    // Joining first means no thread can still add to the vector, so the loop below reads it
    // without the lock.
    for (auto& c : callers) c.join();
    for (auto& f : futures) {
        // Bounded, so a call that was never answered fails the test instead of blocking get()
        // forever.
        ASSERT_EQ(f.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        f.get();  // a second answer would throw promise_already_satisfied inside the sink
        ++answers;
    }
    // 8 threads times 50 calls.
    EXPECT_EQ(answers.load(), 400);
}

TEST(Responder, AnswersOnceAndSettlesWhenDropped) {
    std::vector<std::string> seen;
    {
        // The sink records the error text, so a second answer that got through would show up as
        // "late" in seen. The end of the block also destroys the responder, which must add nothing
        // once it has answered.
        Responder r([&](Result<Reply> out) { seen.push_back(out ? "ok" : out.error()); });
        EXPECT_TRUE(r.answer(Reply(json(1))));
        EXPECT_FALSE(r.answer(Err{"late"}));
    }
    {
        // Never answered, so its destruction has to deliver an error; otherwise a caller would
        // wait for a reply that cannot come.
        Responder dropped([&](Result<Reply> out) { seen.push_back(out ? "ok" : "failed"); });
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"ok", "failed"}));
}

TEST(Runtime, PoolGrowsSoLongBodiesDoNotStarveOthers) {
    Runtime rt(64, [](Runtime::Job j) { j(); });
    std::promise<void> release;
    // A shared future, because ten jobs wait on the same gate and a plain future can be read only
    // once.
    auto gate = release.get_future().share();
    std::atomic<int> done{0};
    // These jobs hold their threads until the gate opens. With a pool fixed at ten threads or
    // fewer, the quick job below would stay queued and miss its five seconds.
    for (int i = 0; i < 10; ++i) rt.spawn([gate, &done] { gate.wait(); ++done; });
    std::promise<void> quick;
    rt.spawn([&] { quick.set_value(); });
    EXPECT_EQ(quick.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
    // Opened only after the quick job was checked, so the long jobs were still blocked at that
    // moment. The wait that follows keeps done alive until the tenth job has counted itself, since
    // the jobs hold it by reference.
    release.set_value();
    while (done.load() < 10) std::this_thread::yield();
}

}  // namespace
