// The main window's theme on the native side: GTK's dark preference, which the page's
// `prefers-color-scheme` follows, and the colour the window and its web view show until
// the page paints, so a start or a reload never flashes another colour. Main thread.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <optional>
#include <string>

#include "host/app.hpp"

namespace vebo {

// Applies `choice` ("light", "dark", or nothing: the desktop's own) and paints `window`
// and `view` (either may be null) in the page's background colour for the resulting theme.
void apply_window_theme(GtkWindow* window, WebKitWebView* view, const std::optional<std::string>& choice);
// The same for the choice the page made last (kept in the application-data folder).
void apply_stored_window_theme(App& app, GtkWindow* window, WebKitWebView* view);

}  // namespace vebo
