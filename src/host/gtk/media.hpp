// Media in the main web view: microphone capture for dictation and Web Audio for read-aloud.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace vebo {

// Turns on media streams and Web Audio, lets audio start without a gesture, and answers
// the view's permission requests: the microphone is granted to the application's own page
// only, everything else is refused. Test builds use WebKit's mock capture devices.
void enable_media(WebKitWebView* view, const std::string& label);

}  // namespace vebo
