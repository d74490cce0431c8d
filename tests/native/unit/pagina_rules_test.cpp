// What the headless browser may be asked to do, and where it is looked for.
#include <gtest/gtest.h>

#include "code_support.hpp"
#include "pagina/browser_find.hpp"
#include "pagina/browser_rules.hpp"

using namespace vebo;

namespace {

TEST(BrowserRules, OnlyThisComputersOwnPagesMayBeOpened) {
    struct Row {
        const char* url;
        bool allowed;
    };
    // The rows pair near misses: the host matches in any letter case but an upper-case scheme is
    // refused, `.localhost` counts as an ending and not as a beginning, and a user part refuses
    // the address even in front of localhost. `about:blank` has to match whole, so a fragment
    // after it is enough to refuse it.
    for (auto row : {Row{"about:blank", true}, Row{"http://LOCALHOST:5173/app/index.html", true},
                     Row{"http://127.0.0.1", true}, Row{"http://[::1]:8080/x", true},
                     Row{"https://projeto.localhost/a/b?c#d", true}, Row{"http://localhost?x", true},
                     Row{"about:blank#x", false}, Row{"https://example.com/", false},
                     Row{"http://user@localhost/", false}, Row{"http://localhost:80@evil.com/", false},
                     Row{"HTTP://localhost/", false}, Row{"http://localhost.evil.com/", false},
                     Row{"http://:80/", false}, Row{"file:///etc/passwd", false}, Row{"", false},
                     Row{"javascript:alert(1)", false}, Row{"http://[::1", true}}) {
        EXPECT_EQ(url_permitido(row.url), row.allowed) << row.url;
    }
}

TEST(BrowserRules, MessagesAreCheckedAgainstTheAllowList) {
    const std::string no = "comando do browser não permitido: ";
    struct Row {
        std::string message;
        std::string error;  // empty: allowed
    };
    // Rows 3 and 7 show that the address rule depends on the method: a localhost page passes for
    // `Page.navigate` but not for `Target.createTarget`, which gets `about:blank` here. Leaving
    // the address out is refused for both. An array or a numeric method has no name to quote, so
    // the error stops after the colon and space, while a second JSON value after the first counts
    // as unreadable.
    for (const auto& row : std::vector<Row>{
             {R"({"id":1,"method":"Browser.getVersion"})", ""},
             {R"( {"id":2,"method":"Runtime.evaluate","params":{"expression":"1"},"sessionId":"S"} )", ""},
             {R"({"id":3,"method":"Page.navigate","params":{"url":"http://localhost:3000/"}})", ""},
             {R"({"id":4,"method":"Target.createTarget","params":{"url":"about:blank"}})", ""},
             {R"({"id":5,"method":"Page.navigate","params":{"url":"https://example.com"}})", no + "Page.navigate"},
             {R"({"id":6,"method":"Page.navigate"})", no + "Page.navigate"},
             {R"({"id":7,"method":"Target.createTarget","params":{"url":"http://localhost/"}})",
              no + "Target.createTarget"},
             {R"({"id":8,"method":"Target.createTarget"})", no + "Target.createTarget"},
             {R"({"id":9,"method":"Page.captureScreenshot"})", no + "Page.captureScreenshot"},
             {R"({"id":10,"method":"browser.getVersion"})", no + "browser.getVersion"},
             {R"([{"method":"Browser.getVersion"}])", no},
             {R"({"id":11,"method":5})", no},
             {"not json", "mensagem inválida"},
             {R"({"id":1} {"id":2})", "mensagem inválida"},
         }) {
        // `error()` is read only on a refusal; success becomes "" so that one column covers both
        // outcomes.
        auto r = check_message(row.message);
        EXPECT_EQ(r.ok() ? std::string() : r.error(), row.error) << row.message;
    }
}

TEST(BrowserSearch, OrderOfCandidates) {
    fs::path home = fresh_temp_dir("vebo-home-");
    fs::path cache = home / ".cache/ms-playwright";
    // Only the build folders are made, with no executables inside, so the list below must come
    // from names alone. `Chromium-1200` and `firefox-1` must not appear in it.
    for (const char* d : {"chromium-1140", "chromium_headless_shell-1140", "Chromium-1200", "firefox-1"}) {
        fs::create_directories(cache / d);
    }
    // The empty entry between the two colons must add no candidate.
    auto all = browser_candidates({"/custom/browser", "/usr/bin::/opt/bin", home.string()});
    std::vector<std::string> expected = {"/custom/browser"};
    // The name is the outer loop: `chromium` is tried in both folders before `google-chrome` in
    // either.
    for (const char* name : {"chromium", "google-chrome", "chromium-browser", "microsoft-edge", "brave-browser"}) {
        expected.push_back(std::string("/usr/bin/") + name);
        expected.push_back(std::string("/opt/bin/") + name);
    }
    // Ascending name order would put `chromium-1140` first, since '-' sorts before '_'; the
    // headless shell has to lead.
    for (const char* build : {"chromium_headless_shell-1140", "chromium-1140"}) {
        for (const char* exe : {"chrome-headless-shell-linux64/chrome-headless-shell", "chrome-linux/headless_shell",
                                "chrome-linux64/chrome", "chrome-linux/chrome"}) {
            expected.push_back(cache.string() + "/" + build + "/" + exe);
        }
    }
    EXPECT_EQ(all, expected);
    EXPECT_EQ(browser_candidates({std::nullopt, std::nullopt, std::nullopt}), std::vector<std::string>{});

    // A VEBO_BROWSER that is not a regular file is passed over.
    write_file(cache / "chromium-1140/chrome-linux/chrome", "");
    // The home folder stands in as the unsuitable browser, and the file just written is the last
    // of the eight cache candidates, so the search must get past seven missing paths.
    EXPECT_EQ(find_browser({home.string(), "", home.string()}),
              (cache / "chromium-1140/chrome-linux/chrome").string());
    // The checks above are EXPECTs, so a mismatch still reaches this cleanup.
    fs::remove_all(home);
}

}  // namespace
