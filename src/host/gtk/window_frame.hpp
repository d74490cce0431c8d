// The main window's frame on Linux: no native title bar or border at all, so the page's
// own caption row is the window's first row. The page moves the window and maximises it
// (plugin:window); thin grips along the edges and corners let the window manager resize it.
#pragma once

#include <gtk/gtk.h>

namespace vebo {

// Takes the decorations off `window` and puts `content` in it under the resize grips,
// which step aside while the window is maximised or full screen. Main thread.
void frame_without_decorations(GtkWindow* window, GtkWidget* content);

}  // namespace vebo
