// What a window does when the web process behind its page ends (a crash, the memory
// limit): WebKit leaves the view blank and deaf, so each window takes it up itself.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

namespace vebo {

// Loads `uri` again in `view` after its web process ended, once per loss: a page that
// loses its process again before it has finished loading is left as it is, so a page
// that cannot load does not restart for ever. A loss the user did not ask for is told in a
// dialog over `window` (which offers to try again when the page could not be loaded), and
// each loss is reported on standard error.
void reload_when_page_process_ends(WebKitWebView* view, GtkWindow* window, const std::string& uri);

// Closes `window` (as its close button does) after the web process of `view` ended.
void close_when_page_process_ends(WebKitWebView* view, GtkWindow* window);

// Says that the web process about to end is ended for its memory (page_memory.hpp), so the
// window that loses it next tells the user so.
void note_page_process_ended_for_memory();

// Ends the web process of every window's page, at quit: a frozen one would otherwise outlive
// the app by many seconds. From then on no window takes a loss up.
void end_page_processes();

}  // namespace vebo
