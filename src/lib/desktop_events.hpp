// What the global shortcut, the menu-bar menu and the menu-bar icon do. Plain functions
// over the window operations, so tests drive them without a display.
#pragma once

#include <functional>
#include <string>

namespace vebo {

struct DesktopActions {
    std::function<void()> show_main;    // show and focus the main window
    std::function<void()> toggle_main;  // hide it when visible, else show and focus it
    std::function<void(int)> exit;      // end the application with this code
};

inline constexpr const char* kToggleShortcut = "<Ctrl><Shift>space";
inline constexpr const char* kShortcutUnavailable = "Atalho global indisponível: ";
inline constexpr const char* kMenuShow = "show";
inline constexpr const char* kMenuQuit = "quit";

enum class Press { Pressed, Released };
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

}  // namespace vebo
