// Whether the desktop shows the menu-bar icon right now. The indicator registers with a
// StatusNotifier watcher when the session has one, and that watcher says whether a host
// (a panel that draws the icons) is there; with no watcher at all, the indicator falls
// back to the older system tray, which shows it when a tray holds the screen's selection.
#include <gio/gio.h>

#include <optional>
#include <string>

#include "host/gtk/desktop.hpp"

// Last: Xlib's macros (Status, None, …) would clash with the headers above.
#include <gdk/gdkx.h>

namespace vebo {

namespace {

constexpr int kWatcherTimeoutMs = 1000;

// The watcher's answer, or nothing when no watcher is on the session bus.
std::optional<bool> status_notifier_host_registered() {
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus) return std::nullopt;
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher", "org.freedesktop.DBus.Properties", "Get",
        g_variant_new("(ss)", "org.kde.StatusNotifierWatcher", "IsStatusNotifierHostRegistered"), G_VARIANT_TYPE("(v)"),
        G_DBUS_CALL_FLAGS_NO_AUTO_START, kWatcherTimeoutMs, nullptr, nullptr);
    g_object_unref(bus);
    if (!reply) return std::nullopt;
    GVariant* value = nullptr;
    g_variant_get(reply, "(v)", &value);
    const bool registered = g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(value);
    g_variant_unref(value);
    g_variant_unref(reply);
    return registered;
}

bool system_tray_present() {
    GdkDisplay* display = gdk_display_get_default();
    if (!display || !GDK_IS_X11_DISPLAY(display)) return false;
    Display* x = GDK_DISPLAY_XDISPLAY(display);
    const std::string selection = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(x));
    return XGetSelectionOwner(x, XInternAtom(x, selection.c_str(), False)) != None;
}

}  // namespace

bool indicator_shown() {
    if (auto registered = status_notifier_host_registered()) return *registered;
    return system_tray_present();
}

}  // namespace vebo
