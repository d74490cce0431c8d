// A page that stops answering (a runaway script, layout or decode on its thread) cannot draw
// anything, so the window speaks for it.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace vebo {

// When the page of `view` stops answering (the engine decides: an input it passed on went
// unanswered for some seconds) and still does not answer two seconds later, or it has left a
// tiny script of ours unanswered for five seconds (no input needed), a dialog over
// `window` offers to wait or to reload it. The
// dialog goes away by itself when the page answers again; after "Esperar" it comes back if the
// page still does not answer a while later. Reloading ends the frozen web process, and the
// window loads the page again as after any loss (page_process.hpp).
void offer_reload_when_page_stops_answering(WebKitWebView* view, GtkWindow* window);

}  // namespace vebo
