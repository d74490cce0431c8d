// Windows and their web views by label. Main thread only: every GTK and WebKit object
// lives there, so the registry needs no lock.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <optional>
#include <string>
#include <vector>

namespace vebo {

struct WindowEntry {
    GtkWindow* window = nullptr;
    WebKitWebView* view = nullptr;
};

// Records a window under its label; the entry goes away when the window is destroyed.
void register_window(const std::string& label, GtkWindow* window, WebKitWebView* view);
std::optional<WindowEntry> window_by_label(const std::string& label);
std::vector<WindowEntry> all_windows();
// The label of the window that holds `view`, or an empty text.
std::string label_of_view(WebKitWebView* view);

}  // namespace vebo
