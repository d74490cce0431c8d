// Whether the main view uses WebKit's accelerated compositing. Main thread.
#pragma once

#include <webkit2/webkit2.h>

namespace vebo {

// Draws `view` without accelerated compositing when every GL device of the machine is Mesa's
// software rasteriser (a desktop without GPU drivers, a virtual machine, Xvfb), where
// compositing through software GL costs the page's process more than drawing without it.
// Anywhere else the view keeps WebKit's own policy.
void skip_compositing_without_gl_hardware(WebKitWebView* view);

}  // namespace vebo
