// The shortcut, menu and menu-bar icon handlers over counting window operations.
#include <gtest/gtest.h>

#include <vector>

#include "lib/desktop_events.hpp"

using namespace vebo;

namespace {

struct Counts {
    int shown = 0;
    int toggled = 0;
    std::vector<int> exits;
    DesktopActions actions() {
        return {[this] { ++shown; }, [this] { ++toggled; }, [this](int code) { exits.push_back(code); }};
    }
};

TEST(DesktopEvents, ShortcutTogglesOnPressOnly) {
    Counts c;
    on_shortcut(c.actions(), kToggleShortcut, Press::Pressed);
    on_shortcut(c.actions(), kToggleShortcut, Press::Released);
    on_shortcut(c.actions(), "<Ctrl>space", Press::Pressed);
    on_shortcut(c.actions(), kToggleShortcut, Press::Pressed);
    EXPECT_EQ(c.toggled, 2);
    EXPECT_EQ(c.shown, 0);
}

TEST(DesktopEvents, MenuShowsOrQuitsWithZero) {
    Counts c;
    on_menu(c.actions(), "show");
    on_menu(c.actions(), "quit");
    on_menu(c.actions(), "other");
    on_menu(c.actions(), "");
    EXPECT_EQ(c.shown, 1);
    EXPECT_EQ(c.exits, std::vector<int>{0});
    EXPECT_EQ(c.toggled, 0);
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
        on_icon(c.actions(), rows[i].event);
        EXPECT_EQ(c.toggled, rows[i].toggles ? 1 : 0) << "row " << i;
        EXPECT_EQ(c.shown + static_cast<int>(c.exits.size()), 0) << "row " << i;
    }
}

}  // namespace
