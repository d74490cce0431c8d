// The main page's part in a quit (quit_after_page.hpp): the page is asked through the entry
// point the bridge's module installs, and a GLib timer keeps the bound.
#pragma once

#include <webkit2/webkit2.h>

#include "host/quit_after_page.hpp"

namespace vebo {

// Asks the page of `view` (null: no page) to store what it holds. A page not on the app's own
// origin, or one the engine already knows has stopped answering, counts as answered at once.
PageBeforeQuit page_before_quit(WebKitWebView* view);

}  // namespace vebo
