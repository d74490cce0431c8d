// The small native dialogs that speak for a page that cannot draw (frozen, or lost with its
// web process): a message over the page's window, with the buttons the caller adds.
#pragma once

#include <gtk/gtk.h>

namespace vebo {

// A message dialog over `window`, titled `title`, not yet shown. It is destroyed with the window.
GtkWidget* new_page_dialog(GtkWindow* window, const char* title, const char* message, const char* detail);

// Shows `dialog` now if `window` is on screen, else when the window is next shown (a page may
// freeze or be lost while its window is hidden).
void show_page_dialog(GtkWindow* window, GtkWidget* dialog);

// Destroys the dialog `*slot` points to, if any, and clears the slot.
void close_page_dialog(GtkWidget** slot);

// Keeps `*slot` pointing at `dialog` until the dialog is destroyed, then clears it.
void track_page_dialog(GtkWidget* dialog, GtkWidget** slot);

}  // namespace vebo
