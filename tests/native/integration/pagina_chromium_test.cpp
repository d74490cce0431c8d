// The headless page browser driving the real Chromium over its DevTools pipe.
#include <gtest/gtest.h>
#include <unistd.h>

#include "unit/code_support.hpp"
#include "unit/pagina_support.hpp"

using namespace vebo;

namespace {

// Chromium refuses to run as root without --no-sandbox: as root, use the wrapper.
const fs::path kNoSandbox =
    fs::path(__FILE__).parent_path().parent_path().parent_path() / "support/chromium-no-sandbox.sh";

// Adds one inbox for the channel's messages to the project fixture, and the environment the
// browser needs under root.
struct Chromium : CodeProject {
    // Held as a member so that the variable stays set for as long as the fixture may open
    // browsers.
    std::optional<ScopedEnv> browser;
    std::shared_ptr<Inbox> inbox = Inbox::make();
    Chromium() {
        if (geteuid() == 0) browser.emplace("VEBO_BROWSER", kNoSandbox.c_str());
    }
    std::string open() { return open_browser_id(*app, inbox); }
    Answer send(const std::string& id, const std::string& message) {
        return run("code_browser_send", {{"id", id}, {"message", message}});
    }
};

TEST(Chromium, AnswersOnTheChannelAndClosesCleanly) {
    // Without the browser installed the test is skipped rather than failed.
    if (!fs::exists("/usr/bin/chromium")) GTEST_SKIP() << "no /usr/bin/chromium";
    Chromium c;
    std::string id = c.open();
    ASSERT_FALSE(id.empty());
    ASSERT_TRUE(fs::is_directory(profile_of(id)));

    // An ok here only means the message was taken; the browser's answer arrives later in the inbox
    // and is found by its id.
    EXPECT_TRUE(c.send(id, R"({"id":1,"method":"Browser.getVersion"})").ok);
    // Parsing without exceptions turns a missing or broken answer into a non-object, which the
    // next assertion catches.
    json version = json::parse(c.inbox->wait_for(R"("id":1)"), nullptr, false);
    ASSERT_TRUE(version.is_object());
    EXPECT_NE(version["result"]["product"].get<std::string>().find("Chrome"), std::string::npos);

    // The refusal comes from the send itself and names the method. Target.createTarget passes
    // below, so the choice is made by method and not by the "Target" prefix.
    EXPECT_EQ(c.send(id, R"({"id":2,"method":"Target.getTargets"})").error,
              "comando do browser não permitido: Target.getTargets");
    EXPECT_TRUE(c.send(id, R"({"id":3,"method":"Target.createTarget","params":{"url":"about:blank"}})").ok);
    EXPECT_NE(c.inbox->wait_for(R"("id":3)").find("targetId"), std::string::npos);

    EXPECT_EQ(c.run("code_browser_close", {{"id", id}}).value, json(nullptr));
    EXPECT_TRUE(goes_away(profile_of(id)));
    // The channel's last message tells the page that the browser ended, also when the page asked
    // for the close.
    EXPECT_EQ(c.inbox->wait_for("__fechado"), R"({"__fechado":"o browser terminou"})");
}

TEST(Chromium, ABrowserThatEndsItselfEndsItsChannel) {
    if (!fs::exists("/usr/bin/chromium")) GTEST_SKIP() << "no /usr/bin/chromium";
    Chromium c;
    std::string id = c.open();
    ASSERT_FALSE(id.empty());
    EXPECT_TRUE(c.send(id, R"({"id":1,"method":"Browser.close"})").ok);
    // Waiting for the end message first keeps the next send from racing the browser's exit.
    EXPECT_EQ(c.inbox->wait_for("__fechado"), R"({"__fechado":"o browser terminou"})");
    // Only the start of the error is compared, as the reason after it may vary.
    EXPECT_EQ(c.send(id, R"({"id":2,"method":"Browser.getVersion"})").error.rfind("o browser não aceitou a mensagem: ", 0),
              0u);
    // Close is called even though the process has already ended; the profile directory must be
    // gone after it.
    c.run("code_browser_close", {{"id", id}});
    EXPECT_TRUE(goes_away(profile_of(id)));
}

}  // namespace
