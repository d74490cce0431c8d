// The desktop's events that reach the application, the global shortcut and the menu-bar
// menu, and the window operations they act on. The GTK layer binds the shortcut, builds
// the menu and fills in the operations; what each event does is the application's.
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

// What the application does when the shortcut is pressed or a menu item chosen.
struct DesktopHandlers {
    using Shortcut = std::function<void(const DesktopActions&, const std::string& shortcut, Press state)>;
    using Menu = std::function<void(const DesktopActions&, const std::string& id)>;
    Shortcut shortcut;
    Menu menu;
};

}  // namespace vebo
