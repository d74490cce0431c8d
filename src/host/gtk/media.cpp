#include "host/gtk/media.hpp"

#include "host/media_permission.hpp"

namespace vebo {

namespace {

gboolean on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request, gpointer data) {
    if (!WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) return FALSE;  // WebKit's default: refused
    auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
    const char* uri = webkit_web_view_get_uri(view);
    CaptureRequest asked{
        .window_label = static_cast<const char*>(data),
        .page_url = uri ? uri : "",
        .audio = webkit_user_media_permission_is_for_audio_device(media) != FALSE,
        .video = webkit_user_media_permission_is_for_video_device(media) != FALSE,
        .display = webkit_user_media_permission_is_for_display_device(media) != FALSE,
    };
    if (may_capture(asked)) {
        webkit_permission_request_allow(request);
    } else {
        webkit_permission_request_deny(request);
    }
    return TRUE;
}

}  // namespace

void enable_media(WebKitWebView* view, const std::string& label) {
    WebKitSettings* settings = webkit_web_view_get_settings(view);
    webkit_settings_set_enable_media_stream(settings, TRUE);
    webkit_settings_set_enable_webaudio(settings, TRUE);
    // Read-aloud keeps playing pieces that arrive long after the click that started it.
    webkit_settings_set_media_playback_requires_user_gesture(settings, FALSE);
#if VEBO_TEST_HOOKS
    // A fake microphone, so the end-to-end tests can dictate on a machine without one; left out
    // when a test wants the machine as it is.
    if (!g_getenv("VEBO_TEST_NO_MICROPHONE")) webkit_settings_set_enable_mock_capture_devices(settings, TRUE);
#endif
    g_signal_connect_data(view, "permission-request", G_CALLBACK(on_permission_request), g_strdup(label.c_str()),
                          [](gpointer p, GClosure*) { g_free(p); }, GConnectFlags(0));
}

}  // namespace vebo
