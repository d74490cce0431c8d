// The shortcut, key, close, menu and menu-bar icon handlers over counting window operations.
#include <gtest/gtest.h>

#include <vector>

#include "lib/desktop_events.hpp"

using namespace vebo;

namespace {

// Each test sets the two flags, hands actions() to one handler and then reads the counters and
// exit codes, so a handler is judged only by the window operations it calls. The lambdas capture
// this and read the flags when called, not when built. The Counts must therefore stay alive and in
// place for as long as its DesktopActions is in use.
struct Counts {
    bool on_screen = false;
    bool indicator = false;
    int shown = 0;
    int hidden = 0;
    std::vector<int> exits;
    DesktopActions actions() {
        // The order is show, hide, on-screen query, indicator query, exit. Neighbours share a
        // signature, so swapping show with hide, or one query with the other, would still compile
        // and would turn the expectations round.
        return {[this] { ++shown; }, [this] { ++hidden; }, [this] { return on_screen; }, [this] { return indicator; },
                [this](int code) { exits.push_back(code); }};
    }
};

TEST(DesktopEvents, ShortcutHidesAWindowOnScreenAndBringsBackAHiddenOrMinimisedOne) {
    struct Row {
        bool on_screen;
        const char* shortcut;
        Press state;
        int shown, hidden;
        std::vector<int> exits;
    };
    const std::vector<Row> rows = {
        {true, kToggleShortcut, Press::Pressed, 0, 1, {}},
        {false, kToggleShortcut, Press::Pressed, 1, 0, {}},  // hidden or minimised
        {true, kToggleShortcut, Press::Released, 0, 0, {}},
        {true, "<Ctrl>space", Press::Pressed, 0, 0, {}},
        {true, kQuitShortcut, Press::Pressed, 0, 0, {0}},
        {false, kQuitShortcut, Press::Released, 0, 0, {}},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Fresh counters for every row let the expected numbers be absolute instead of running
        // totals.
        Counts c;
        c.on_screen = rows[i].on_screen;
        on_shortcut(c.actions(), rows[i].shortcut, rows[i].state);
        EXPECT_EQ(c.shown, rows[i].shown) << "row " << i;
        EXPECT_EQ(c.hidden, rows[i].hidden) << "row " << i;
        EXPECT_EQ(c.exits, rows[i].exits) << "row " << i;
    }
}

TEST(DesktopEvents, MenuShowsOrQuitsWithZero) {
    Counts c;
    c.on_screen = true;
    // Four calls share one Counts: the unknown and empty ids must add nothing, which leaves
    // exactly one show and one exit with code 0.
    on_menu(c.actions(), "show");
    on_menu(c.actions(), "quit");
    on_menu(c.actions(), "other");
    on_menu(c.actions(), "");
    EXPECT_EQ(c.shown, 1);
    EXPECT_EQ(c.exits, std::vector<int>{0});
    EXPECT_EQ(c.hidden, 0);
}

TEST(DesktopEvents, OnlyAReleasedLeftClickTogglesFromTheIcon) {
    using K = IconEvent::Kind;
    struct Row {
        IconEvent event;
        bool toggles;
    };
    const std::vector<Row> rows = {
        {{K::Click, MouseButton::Left, Press::Released}, true},
        {{K::Click, MouseButton::Left, Press::Pressed}, false},
        {{K::Click, MouseButton::Right, Press::Released}, false},
        {{K::Click, MouseButton::Middle, Press::Released}, false},
        {{K::DoubleClick, MouseButton::Left, Press::Released}, false},
        {{K::Enter, MouseButton::Left, Press::Released}, false},
        {{K::Move, MouseButton::Left, Press::Released}, false},
        {{K::Leave, MouseButton::Left, Press::Released}, false},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        Counts c;
        // on_screen keeps its default of false here, so a toggle has to come out as one show and
        // no hide.
        on_icon(c.actions(), rows[i].event);
        EXPECT_EQ(c.shown, rows[i].toggles ? 1 : 0) << "row " << i;
        // Neither term can be negative, so a sum of zero proves that both are zero.
        EXPECT_EQ(c.hidden + static_cast<int>(c.exits.size()), 0) << "row " << i;
    }
}

TEST(DesktopEvents, ClosingHidesOnlyWhileTheIndicatorShows) {
    Counts with_icon;
    with_icon.indicator = true;
    on_main_close(with_icon.actions());
    EXPECT_EQ(with_icon.hidden, 1);
    EXPECT_TRUE(with_icon.exits.empty());

    Counts without_icon;
    // indicator stays false, so closing must exit with code 0: a hidden window would have no icon
    // to bring it back.
    on_main_close(without_icon.actions());
    EXPECT_EQ(without_icon.hidden, 0);
    EXPECT_EQ(without_icon.exits, std::vector<int>{0});
}

}  // namespace
