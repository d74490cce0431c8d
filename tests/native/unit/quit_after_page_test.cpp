// The quit waits for the page's answer, within its bound, and happens once whatever comes first;
// one store of the page serves every path that asks for it during the quit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/quit_after_page.hpp"

using namespace vebo;
using namespace std::chrono_literals;

namespace {

// At the ask, a page that answers at once (no page to ask), one known not to answer, or one
// whose answer comes when the test says.
enum class AtAsk { Answers, Refuses, Waits };

// A page and a timer that act when the test says: "answer", "bound".
struct FakePage {
    AtAsk at_ask = AtAsk::Waits;
    std::function<void()> answered;
    std::function<void()> due;
    std::chrono::milliseconds waited{0};
    int asks = 0;
    PageBeforeQuit page() {
        return {[this](std::function<void(bool)> done) {
                    ++asks;
                    if (at_ask == AtAsk::Waits) answered = [done] { done(true); };
                    else done(at_ask == AtAsk::Answers);
                },
                [this](std::chrono::milliseconds wait, std::function<void()> fire) {
                    waited = wait;
                    due = std::move(fire);
                }};
    }
    void act(const std::string& what) {
        if (what == "answer" && answered) answered();
        if (what == "bound" && due) due();
    }
};

TEST(QuitAfterPage, QuitsOnceAtTheAnswerOrTheBoundWhicheverComesFirst) {
    struct Row {
        const char* name;
        AtAsk at_ask;
        std::vector<std::string> events;
        std::vector<int> quits_after;  // quits counted before any event, then after each
        bool answered;
    };
    const std::vector<Row> rows = {
        {"the page answers in time", AtAsk::Waits, {"answer", "bound"}, {0, 1, 1}, true},
        {"the page is frozen, and answers late", AtAsk::Waits, {"bound", "answer"}, {0, 1, 1}, false},
        {"the page never answers", AtAsk::Waits, {"bound"}, {0, 1}, false},
        {"there is no page to ask", AtAsk::Answers, {"bound"}, {1, 1}, true},
        {"the page is known to have stopped answering", AtAsk::Refuses, {"bound"}, {1, 1}, false},
    };
    for (const auto& row : rows) {
        FakePage fake;
        fake.at_ask = row.at_ask;
        std::vector<bool> quits;
        quit_after_page(fake.page(), 700ms, [&quits](bool answered) { quits.push_back(answered); });
        EXPECT_EQ(fake.waited, 700ms) << row.name;
        std::vector<int> seen{static_cast<int>(quits.size())};
        for (const auto& event : row.events) {
            fake.act(event);
            seen.push_back(static_cast<int>(quits.size()));
        }
        EXPECT_EQ(seen, row.quits_after) << row.name;
        EXPECT_EQ(quits, std::vector<bool>{row.answered}) << row.name;
    }
}

TEST(QuitAfterPage, OneStoreServesEveryAskerOfTheQuit) {
    struct Row {
        const char* name;
        std::vector<std::string> events;  // "ask" (one more asker), "answer", "bound"
        std::vector<int> ran_after;       // askers run after each event
        bool answered;
    };
    const std::vector<Row> rows = {
        {"a second asker while the page stores", {"ask", "ask", "answer", "bound"}, {0, 0, 2, 2}, true},
        {"an asker after the page has stored", {"ask", "answer", "ask"}, {0, 1, 2}, true},
        {"askers before and after the bound ran out", {"ask", "ask", "bound", "ask", "answer"}, {0, 0, 2, 3, 3}, false},
    };
    for (const auto& row : rows) {
        FakePage fake;
        PageStoreForQuit store;
        std::vector<bool> ran;
        std::vector<int> seen;
        for (const auto& event : row.events) {
            if (event == "ask") after_page_stored(store, fake.page(), 700ms, [&ran](bool answered) { ran.push_back(answered); });
            else fake.act(event);
            seen.push_back(static_cast<int>(ran.size()));
        }
        EXPECT_EQ(fake.asks, 1) << row.name;
        EXPECT_EQ(seen, row.ran_after) << row.name;
        EXPECT_EQ(ran, std::vector<bool>(ran.size(), row.answered)) << row.name;
    }
}

}  // namespace
