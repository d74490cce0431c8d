/*
 * Judges a capture request as a whole: audio asked together with video or display is refused, not
 * trimmed.
 */
#include "host/media_permission.hpp"

#include "host/capability.hpp"

namespace vebo {

bool may_capture(const CaptureRequest& request) {
    return request.window_label == "main" && is_app_origin(request.page_url) && request.audio && !request.video &&
           !request.display;
}

}  // namespace vebo
