#include "lib/desktop_events.hpp"

namespace vebo {

void on_shortcut(const DesktopActions& actions, const std::string& shortcut, Press state) {
    if (shortcut == kToggleShortcut && state == Press::Pressed && actions.toggle_main) actions.toggle_main();
}

void on_menu(const DesktopActions& actions, const std::string& id) {
    if (id == kMenuShow && actions.show_main) {
        actions.show_main();
    } else if (id == kMenuQuit && actions.exit) {
        actions.exit(0);
    }
}

void on_icon(const DesktopActions& actions, const IconEvent& event) {
    if (event.kind == IconEvent::Kind::Click && event.button == MouseButton::Left && event.state == Press::Released &&
        actions.toggle_main) {
        actions.toggle_main();
    }
}

DesktopHandlers desktop_handlers() { return DesktopHandlers{on_shortcut, on_menu}; }

}  // namespace vebo
