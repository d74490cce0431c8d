/*
 * Turns off WebKit's hardware acceleration for a view when the EGL devices' extension strings show
 * software drawing alone. The strings are read without opening a display, and a failure to list
 * the devices gives an empty list, not an error.
 */
#include "host/gtk/compositing.hpp"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <string>
#include <vector>

#include "host/software_gl.hpp"

namespace vebo {

namespace {

// The extension string of every EGL device, from every installed vendor library; empty when
// EGL cannot list its devices.
std::vector<std::string> egl_device_extensions() {
    const char* client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!client || !lists_extension(client, "EGL_EXT_device_enumeration") || !lists_extension(client, "EGL_EXT_device_query")) {
        return {};
    }
    auto query_devices = reinterpret_cast<PFNEGLQUERYDEVICESEXTPROC>(eglGetProcAddress("eglQueryDevicesEXT"));
    auto query_string = reinterpret_cast<PFNEGLQUERYDEVICESTRINGEXTPROC>(eglGetProcAddress("eglQueryDeviceStringEXT"));
    EGLint count = 0;
    // With no array, this call only reports how many devices there are; the next one fills the
    // array and rewrites `count`, so the resize drops slots left unfilled.
    if (!query_devices || !query_string || !query_devices(0, nullptr, &count) || count <= 0) return {};
    std::vector<EGLDeviceEXT> devices(static_cast<std::size_t>(count));
    if (!query_devices(count, devices.data(), &count)) return {};
    devices.resize(static_cast<std::size_t>(count));
    std::vector<std::string> extensions;
    for (EGLDeviceEXT device : devices) {
        const char* text = query_string(device, EGL_EXTENSIONS);
        // A null reply becomes an empty string, since std::string cannot be built from null and
        // the device must keep its entry.
        extensions.emplace_back(text ? text : "");
    }
    return extensions;
}

}  // namespace

void skip_compositing_without_gl_hardware(WebKitWebView* view) {
    if (!only_software_gl(egl_device_extensions())) return;
    webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(view),
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
}

}  // namespace vebo
