/*
 * Maps desktop input onto the window operations in DesktopActions. Any operation may be empty and
 * is tested before use, so a handler with nothing behind it does nothing. The global shortcut and
 * the icon share toggle_main, and a close request follows main_close_action, the same rule the
 * page can ask about.
 */
#include "lib/desktop_events.hpp"

namespace vebo {

void toggle_main(const DesktopActions& actions) {
    // When there is no way to ask, the window counts as off screen, so a toggle shows it.
    if (actions.main_on_screen && actions.main_on_screen()) {
        if (actions.hide_main) actions.hide_main();
    } else if (actions.show_main) {
        actions.show_main();
    }
}

void on_shortcut(const DesktopActions& actions, const std::string& shortcut, Press state) {
    if (state != Press::Pressed) return;
    if (shortcut == kToggleShortcut) {
        toggle_main(actions);
    } else if (shortcut == kQuitShortcut && actions.exit) {
        actions.exit(0);
    }
}

void on_menu(const DesktopActions& actions, const std::string& id) {
    if (id == kMenuShow && actions.show_main) {
        actions.show_main();
    } else if (id == kMenuQuit && actions.exit) {
        actions.exit(0);
    }
}

void on_icon(const DesktopActions& actions, const IconEvent& event) {
    if (event.kind == IconEvent::Kind::Click && event.button == MouseButton::Left && event.state == Press::Released) {
        toggle_main(actions);
    }
}

std::string main_close_action(const std::function<bool()>& indicator_shown) {
    // An empty function counts as no icon, which gives "quit".
    return indicator_shown && indicator_shown() ? "hide" : "quit";
}

void on_main_close(const DesktopActions& actions) {
    if (main_close_action(actions.indicator_shown) == "hide") {
        if (actions.hide_main) actions.hide_main();
    } else if (actions.exit) {
        actions.exit(0);
    }
}

DesktopHandlers desktop_handlers() { return DesktopHandlers{on_shortcut, on_menu, on_main_close}; }

}  // namespace vebo
