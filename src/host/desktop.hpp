// The desktop's events that reach the application, the global shortcut, the main window's
// keys and close request, and the menu-bar menu, and the window operations they act on.
// The GTK layer binds the keys, builds the menu and fills in the operations; what each
// event does is the application's. Main thread.
#pragma once

#include <functional>
#include <string>

namespace vebo {

struct DesktopActions {
    std::function<void()> show_main;        // show, raise and focus the main window
    std::function<void()> hide_main;        // hide it; the process lives on
    std::function<bool()> main_on_screen;   // shown and not minimised
    std::function<bool()> indicator_shown;  // a desktop host shows the menu-bar icon
    std::function<void(int)> exit;          // end the application with this code
};

inline constexpr const char* kToggleShortcut = "<Ctrl><Shift>space";
inline constexpr const char* kQuitShortcut = "<Ctrl>q";  // a key of the main window
inline constexpr const char* kShortcutUnavailable = "Atalho global indisponível: ";
inline constexpr const char* kMenuShow = "show";
inline constexpr const char* kMenuQuit = "quit";

enum class Press { Pressed, Released };

// What the application does when a shortcut is pressed, a menu item chosen or the main
// window asked to close.
struct DesktopHandlers {
    using Shortcut = std::function<void(const DesktopActions&, const std::string& shortcut, Press state)>;
    using Menu = std::function<void(const DesktopActions&, const std::string& id)>;
    using Close = std::function<void(const DesktopActions&)>;
    Shortcut shortcut;
    Menu menu;
    Close close_main;
};

}  // namespace vebo
