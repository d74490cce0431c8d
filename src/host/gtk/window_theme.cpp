/*
 * Settles whether the window is dark, from an explicit choice or from the desktop's settings, and
 * applies that to GTK's process-wide dark preference, to the web view's background and to the
 * window's own CSS. The stored variant only looks up the choice and passes it on.
 */
#include "host/gtk/window_theme.hpp"

#include "host/theme_choice.hpp"

namespace vebo {

namespace {

// What WebKit reads as the desktop's preference: the dark variant asked for, or a theme
// whose name says it is dark.
bool desktop_prefers_dark(GtkSettings* settings) {
    gboolean prefer_dark = FALSE;
    gchar* theme = nullptr;
    g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name", &theme, nullptr);
    // "Adwaita-dark" counts as dark, "Darkly" does not: only the ending is tested.
    const bool dark = prefer_dark || (theme && (g_str_has_suffix(theme, "-dark") || g_str_has_suffix(theme, ":dark")));
    g_free(theme);
    return dark;
}

void paint_window(GtkWindow* window, const char* colour) {
    static constexpr const char* kKey = "vebo-background";
    auto* css = static_cast<GtkCssProvider*>(g_object_get_data(G_OBJECT(window), kKey));
    if (!css) {
        css = gtk_css_provider_new();
        gtk_style_context_add_provider(gtk_widget_get_style_context(GTK_WIDGET(window)), GTK_STYLE_PROVIDER(css),
                                       GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
        // The window takes over the creating reference and the style context holds its own. Later
        // calls find the provider here and reload it, which replaces the old rule instead of
        // stacking providers.
        g_object_set_data_full(G_OBJECT(window), kKey, css, g_object_unref);
    }
    const std::string rule = std::string("window { background-color: ") + colour + "; }";
    gtk_css_provider_load_from_data(css, rule.c_str(), -1, nullptr);
}

}  // namespace

void apply_window_theme(GtkWindow* window, WebKitWebView* view, const std::optional<std::string>& choice) {
    GtkSettings* settings = gtk_settings_get_default();
    // An absent choice, or a text other than "dark", gives false here.
    bool dark = choice == "dark";
    if (settings) {
        if (choice) {
            g_object_set(settings, "gtk-application-prefer-dark-theme", dark ? TRUE : FALSE, nullptr);
        } else {
            // The reset must come before the read, or a choice set earlier would be read back as
            // the desktop's preference.
            gtk_settings_reset_property(settings, "gtk-application-prefer-dark-theme");
            dark = desktop_prefers_dark(settings);
        }
    }
    const char* colour = dark ? kDarkBackground : kLightBackground;
    if (view) {
        GdkRGBA rgba;
        gdk_rgba_parse(&rgba, colour);
        webkit_web_view_set_background_color(view, &rgba);
    }
    if (window) paint_window(window, colour);
}

void apply_stored_window_theme(App& app, GtkWindow* window, WebKitWebView* view) {
    auto dir = app.data_dir();
    apply_window_theme(window, view, dir ? read_theme_choice(*dir) : std::nullopt);
}

}  // namespace vebo
