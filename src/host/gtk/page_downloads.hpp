// Downloads started by the main window's page, saved the way a browser saves them.
#pragma once

#include <webkit2/webkit2.h>

namespace vebo {

// A link with `download` to a file the page made itself (an object address of the
// application's origin, or a data: address) asks where to save with the desktop's
// save dialog, in the user's downloads folder under the suggested name, and writes the
// file there. Every other download of the view is refused. Connect before any other
// `decide-policy` handler of the view, so that such a link becomes a download instead
// of a navigation away from the application.
void attach_page_downloads(WebKitWebView* view);

}  // namespace vebo
