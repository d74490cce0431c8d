// What the global shortcut, the menu-bar menu and the menu-bar icon do. Plain functions
// over the window operations, so tests drive them without a display. (The menu-bar
// indicator reports no clicks on the icon itself, so only tests deliver icon events.)
#pragma once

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

// Toggles the main window when the registered shortcut is pressed; a release does nothing.
void on_shortcut(const DesktopActions& actions, const std::string& shortcut, Press state);
// "show" shows the main window, "quit" exits with code 0; other ids do nothing.
void on_menu(const DesktopActions& actions, const std::string& id);
// Only a released left click toggles the main window.
void on_icon(const DesktopActions& actions, const IconEvent& event);

// The shortcut's and the menu's handlers, for the GTK layer's set-up.
DesktopHandlers desktop_handlers();

}  // namespace vebo
