// The menu-bar icon (an Ayatana application indicator) with its menu "Mostrar" / "Sair".
// The indicator's host opens the menu on a click and reports no clicks of its own, so the
// icon's click handler has nothing to receive here; the menu does the work.
#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>

#include <filesystem>
#include <string>

#include "host/gtk/desktop.hpp"
#include "host/gtk/windows.hpp"

namespace vebo {

namespace {

constexpr const char* kIconName = "vebochat-indicator";
constexpr const char* kFallbackIcon = "vebochat";

// The indicator takes icons by name from a folder, so the window's own icon is written
// there as a PNG. Answers the folder, or an empty path when there is no such icon.
std::filesystem::path write_window_icon(const std::string& identifier) {
    GdkPixbuf* icon = nullptr;
    if (auto main = window_by_label("main")) icon = gtk_window_get_icon(main->window);
    GList* defaults = icon ? nullptr : gtk_window_get_default_icon_list();
    if (!icon && defaults) icon = GDK_PIXBUF(defaults->data);
    std::filesystem::path dir;
    if (icon) {
        dir = std::filesystem::path(g_get_user_runtime_dir()) / identifier / "indicator";
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        const std::string file = (dir / (std::string(kIconName) + ".png")).string();
        if (ec || !gdk_pixbuf_save(icon, file.c_str(), "png", nullptr, nullptr)) dir.clear();
    }
    g_list_free(defaults);
    return dir;
}

struct MenuItemData {
    DesktopActions actions;
    DesktopHandlers::Menu handler;
    std::string id;
};

void on_item(GtkMenuItem*, gpointer data) {
    auto* item = static_cast<MenuItemData*>(data);
    if (item->handler) item->handler(item->actions, item->id);
}

void add_item(GtkWidget* menu, const char* label, const char* id, const DesktopActions& actions,
              const DesktopHandlers& handlers) {
    GtkWidget* item = gtk_menu_item_new_with_label(label);
    g_signal_connect_data(item, "activate", G_CALLBACK(on_item), new MenuItemData{actions, handlers.menu, id},
                          [](gpointer p, GClosure*) { delete static_cast<MenuItemData*>(p); }, GConnectFlags(0));
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
}

}  // namespace

Result<json> create_indicator(App& app, const Manifest& manifest, const DesktopHandlers& handlers) {
    const DesktopActions actions = desktop_actions(app);
    GtkWidget* menu = gtk_menu_new();
    if (!menu) return Err{"could not create the menu-bar menu"};
    add_item(menu, "Mostrar", kMenuShow, actions, handlers);
    add_item(menu, "Sair", kMenuQuit, actions, handlers);
    gtk_widget_show_all(menu);

    const auto icon_dir = write_window_icon(manifest.identifier);
    AppIndicator* indicator =
        icon_dir.empty()
            ? app_indicator_new(manifest.identifier.c_str(), kFallbackIcon, APP_INDICATOR_CATEGORY_APPLICATION_STATUS)
            : app_indicator_new_with_path(manifest.identifier.c_str(), kIconName,
                                          APP_INDICATOR_CATEGORY_APPLICATION_STATUS, icon_dir.c_str());
    if (!indicator) return Err{"could not create the menu-bar icon"};
    app_indicator_set_title(indicator, "VeboChat");  // shown as its tooltip
    app_indicator_set_menu(indicator, GTK_MENU(menu));
    app_indicator_set_status(indicator, APP_INDICATOR_STATUS_ACTIVE);
    // The indicator stays for the life of the process; nothing holds on to it.
    return json(nullptr);
}

}  // namespace vebo
