/*
 * Keeps a process-wide map from label to window and view, which the lookups search and copy from.
 * The pointers are borrowed; a destroy handler on each registered window removes its entry.
 */
#include "host/gtk/windows.hpp"

#include <map>

namespace vebo {

namespace {

std::map<std::string, WindowEntry>& registry() {
    static std::map<std::string, WindowEntry> windows;
    return windows;
}

// Registering a label again replaces its entry, so the window is compared too: the older window's
// end must not remove the newer one's entry.
void forget_window(GtkWidget* window, gpointer label) {
    auto* text = static_cast<std::string*>(label);
    auto it = registry().find(*text);
    if (it != registry().end() && GTK_WIDGET(it->second.window) == window) registry().erase(it);
}

void free_label(gpointer label, GClosure*) { delete static_cast<std::string*>(label); }

}  // namespace

void register_window(const std::string& label, GtkWindow* window, WebKitWebView* view) {
    registry()[label] = WindowEntry{window, view};
    g_signal_connect_data(window, "destroy", G_CALLBACK(forget_window), new std::string(label), free_label,
                          GConnectFlags(0));
}

std::optional<WindowEntry> window_by_label(const std::string& label) {
    auto it = registry().find(label);
    if (it == registry().end()) return std::nullopt;
    return it->second;
}

// Returns copies, so a caller may destroy windows while walking the list.
std::vector<WindowEntry> all_windows() {
    std::vector<WindowEntry> entries;
    for (const auto& [label, entry] : registry()) entries.push_back(entry);
    return entries;
}

std::string label_of_view(WebKitWebView* view) {
    for (const auto& [label, entry] : registry()) {
        if (entry.view == view) return label;
    }
    return {};
}

}  // namespace vebo
