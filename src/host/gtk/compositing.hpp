// How the main web view draws: WebKit's accelerated compositing where the machine has a real
// GPU, plain drawing where OpenGL exists in software only. Main thread.
#pragma once

#include <webkit2/webkit2.h>

namespace vebo {

// Turns hardware acceleration off for `view` when every EGL device is a software rasteriser;
// leaves WebKit's own choice everywhere else.
void choose_compositing(WebKitWebView* view);

}  // namespace vebo
