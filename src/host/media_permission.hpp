// Which requests for the user's capture devices a page may have granted: the microphone alone,
// for the main window while it shows the application's own page. Never a camera or the screen,
// never a task window, never another origin.
#pragma once

#include <string>

namespace vebo {

struct CaptureRequest {
    std::string window_label;
    std::string page_url;
    bool audio = false;
    bool video = false;
    bool display = false;
};

bool may_capture(const CaptureRequest& request);

}  // namespace vebo
