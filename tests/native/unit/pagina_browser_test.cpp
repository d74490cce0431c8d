// The headless browser's commands against a stand-in browser: the pipe protocol, the
// profile folder, a browser that dies and one that stops reading.
#include <gtest/gtest.h>

#include <thread>

#include "code_support.hpp"
#include "pagina/pagina_commands.hpp"
#include "pagina_support.hpp"

using namespace vebo;
using namespace std::chrono_literals;

namespace {

const fs::path kFakeBrowser = fs::path(__FILE__).parent_path().parent_path().parent_path() / "support/fake-browser.sh";

std::string evaluate(const std::string& expression, int id = 1) {
    return json({{"id", id}, {"method", "Runtime.evaluate"}, {"params", {{"expression", expression}}}}).dump();
}

std::size_t profile_count() {
    std::size_t n = 0;
    for (const auto& e : fs::directory_iterator(fs::temp_directory_path())) {
        n += e.path().filename().string().rfind("vebochat-pagina-", 0) == 0;
    }
    return n;
}

struct Browsers : CodeProject {
    ScopedEnv browser{"VEBO_BROWSER", kFakeBrowser.c_str()};
    std::shared_ptr<Inbox> inbox = Inbox::make();
    std::string open() { return open_browser_id(*app, inbox); }
    Answer send(const std::string& id, const std::string& message) {
        return run("code_browser_send", {{"id", id}, {"message", message}});
    }
    Answer close(const std::string& id) { return run("code_browser_close", {{"id", id}}); }
};

TEST(Browser, OpenSendAndClose) {
    Browsers b;
    fs::path log = b.root / "args.txt";
    ScopedEnv log_env("FAKE_BROWSER_LOG", log.c_str());
    std::string id = b.open();
    ASSERT_FALSE(id.empty());
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
    fs::path profile = profile_of(id);
    EXPECT_EQ(mode_of(profile), 0700u);

    std::string echo = evaluate("ping");
    EXPECT_EQ(b.send(id, echo).value, json(nullptr));
    EXPECT_EQ(b.inbox->wait_for("ping"), echo);
    std::vector<std::string> args;
    for (std::string line, text = file_text(log); !text.empty(); text.erase(0, text.find('\n') + 1)) {
        args.push_back(text.substr(0, text.find('\n')));
    }
    ASSERT_EQ(args.size(), 16u);
    EXPECT_EQ(args[0], "--headless=new");
    EXPECT_EQ(args[1], "--remote-debugging-pipe");
    EXPECT_EQ(args[2], "--user-data-dir=" + profile.string());
    EXPECT_EQ(args[15], "about:blank");

    // Several messages in one read, an empty one, and one split over two reads.
    b.send(id, evaluate("burst", 2));
    b.send(id, evaluate("split", 3));
    EXPECT_EQ(b.inbox->wait_for("part"), R"({"part":"two"})");
    auto all = b.inbox->messages();
    EXPECT_EQ(std::vector<std::string>(all.begin() + 1, all.end()),
              (std::vector<std::string>{R"({"a":1})", R"({"b":2})", "{}", "", R"({"part":"two"})"}));

    EXPECT_EQ(b.close(id).value, json(nullptr));
    EXPECT_TRUE(goes_away(profile));
    EXPECT_EQ(b.inbox->wait_for("__fechado"), R"({"__fechado":"o browser terminou"})");
    EXPECT_EQ(b.send(id, echo).error, "o browser já fechou");
    EXPECT_EQ(b.close(id).value, json(nullptr));
}

TEST(Browser, RefusedMessagesNeverReachTheBrowser) {
    Browsers b;
    std::string id = b.open();
    EXPECT_EQ(b.send(id, R"({"id":1,"method":"Page.navigate","params":{"url":"https://example.com/"}})").error,
              "comando do browser não permitido: Page.navigate");
    EXPECT_EQ(b.send(id, "{").error, "mensagem inválida");
    EXPECT_EQ(b.send("nope", evaluate("x")).error, "o browser já fechou");
    b.send(id, evaluate("after"));
    EXPECT_EQ(b.inbox->wait_for("after"), evaluate("after"));
    EXPECT_EQ(b.inbox->messages().size(), 1u);
    b.close(id);
}

TEST(Browser, ABrowserThatDiesEndsItsChannel) {
    Browsers b;
    std::string id = b.open();
    b.send(id, R"({"id":9,"method":"Browser.close"})");
    EXPECT_EQ(b.inbox->wait_for("__fechado"), R"({"__fechado":"o browser terminou"})");
    // The end of the browser's output can reach us a moment before its input closes, while the
    // process is still going away; a write then still lands in the pipe. Once it is gone, every
    // write is refused.
    std::string refused;
    for (int tries = 0; refused.empty() && tries < 200; ++tries) {
        refused = b.send(id, evaluate("x")).error;
        if (refused.empty()) std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(refused, "o browser não aceitou a mensagem: Broken pipe (os error 32)");
    b.close(id);
    EXPECT_TRUE(goes_away(profile_of(id)));
}

TEST(Browser, FailuresToStartLeaveNothingBehind) {
    Browsers b;
    fs::path empty = fresh_temp_dir("vebo-empty-");
    fs::path not_executable = empty / "browser";
    write_file(not_executable, "#!/bin/sh\n");
    // Profiles go to the temporary folder; a private one keeps tests running beside this one out of the count.
    ScopedEnv tmp("TMPDIR", empty.c_str());
    const std::size_t before = profile_count();
    {
        ScopedEnv path("PATH", empty.c_str());
        ScopedEnv home("HOME", empty.c_str());
        ScopedEnv none("VEBO_BROWSER", (empty / "missing").c_str());
        auto a = open_browser(*b.app, b.inbox);
        EXPECT_EQ(a.error,
                  "não encontrei um browser da família do Chrome (Chrome, Edge, Brave ou Chromium) neste computador. "
                  "Verifica de outra maneira: `node --check` aos scripts e um servidor local com curl.");
        ScopedEnv bad("VEBO_BROWSER", not_executable.c_str());
        EXPECT_EQ(open_browser(*b.app, b.inbox).error, "não consegui abrir o browser: Permission denied (os error 13)");
    }
    EXPECT_EQ(profile_count(), before);
    fs::remove_all(empty);
}

TEST(Browser, AStuckBrowserHoldsUpOnlyItself) {
    Browsers b;
    std::string deaf;
    {
        ScopedEnv mode("FAKE_BROWSER_MODE", "deaf");
        deaf = b.open();
    }
    std::string live = b.open();
    BrowserState& state = b.app->state<BrowserState>();
    // Far more than a pipe holds: this write waits until it gives up.
    auto stuck = std::async(std::launch::async, [&] { return code_browser_send(state, deaf, evaluate(std::string(1 << 20, 'x'))); });
    ASSERT_EQ(stuck.wait_for(300ms), std::future_status::timeout);
    auto r = code_browser_send(state, live, evaluate("meanwhile"));
    EXPECT_TRUE(r.ok());
    EXPECT_FALSE(b.inbox->wait_for("meanwhile").empty());
    EXPECT_EQ(stuck.wait_for(0ms), std::future_status::timeout);

    auto gave_up = stuck.get();
    EXPECT_EQ(gave_up.error(), "o browser não aceitou a mensagem: Connection timed out (os error 110)");
    // Part of a message went out: anything more would be read as its tail.
    EXPECT_EQ(code_browser_send(state, deaf, evaluate("x")).error(),
              "o browser não aceitou a mensagem: Connection timed out (os error 110)");
    b.close(deaf);
    b.close(live);
    EXPECT_TRUE(goes_away(profile_of(deaf)));
}

}  // namespace
