// What the global shortcut, the main window's keys, its close request, the menu-bar menu
// and the menu-bar icon do. Plain functions over the window operations, so tests drive
// them without a display. (The menu-bar indicator reports no clicks on the icon itself,
// so only tests deliver icon events.)
#pragma once

#include <functional>
#include <string>

#include "host/desktop.hpp"

namespace vebo {

enum class MouseButton { Left, Right, Middle };

struct IconEvent {
    enum class Kind { Click, DoubleClick, Enter, Move, Leave };
    Kind kind = Kind::Click;
    MouseButton button = MouseButton::Left;
    Press state = Press::Released;
};

// Hides the main window when it is on screen, else shows and focuses it: a minimised
// window comes back to the front.
void toggle_main(const DesktopActions& actions);
// On a press: the global shortcut toggles the main window, Ctrl+Q (a key of the main
// window) quits with code 0. A release does nothing.
void on_shortcut(const DesktopActions& actions, const std::string& shortcut, Press state);
// "show" shows the main window, "quit" exits with code 0; other ids do nothing.
void on_menu(const DesktopActions& actions, const std::string& id);
// Only a released left click toggles the main window.
void on_icon(const DesktopActions& actions, const IconEvent& event);
// Closing the main window hides it while the menu-bar icon can bring it back; with no
// host to show that icon nothing could, so the application quits with code 0.
void on_main_close(const DesktopActions& actions);
// What closing the main window does now: "hide" or "quit" (as above), for the page to tell.
std::string main_close_action(const std::function<bool()>& indicator_shown);

// The shortcut's, the menu's and the close request's handlers, for the GTK layer's set-up.
DesktopHandlers desktop_handlers();

}  // namespace vebo
