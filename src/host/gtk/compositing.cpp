#include "host/gtk/compositing.hpp"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <string>
#include <vector>

#include "host/gl_devices.hpp"

namespace vebo {

namespace {

// The extension list of each EGL device; empty when the EGL library cannot enumerate them.
// Enumerating needs no display and no GL context.
std::vector<std::string> egl_device_extensions() {
    auto query_devices = reinterpret_cast<PFNEGLQUERYDEVICESEXTPROC>(eglGetProcAddress("eglQueryDevicesEXT"));
    auto query_string = reinterpret_cast<PFNEGLQUERYDEVICESTRINGEXTPROC>(eglGetProcAddress("eglQueryDeviceStringEXT"));
    if (!query_devices || !query_string) return {};
    EGLint count = 0;
    if (!query_devices(0, nullptr, &count) || count <= 0) return {};
    std::vector<EGLDeviceEXT> devices(static_cast<std::size_t>(count));
    if (!query_devices(count, devices.data(), &count)) return {};
    std::vector<std::string> extensions;
    for (EGLint i = 0; i < count; ++i) {
        const char* list = query_string(devices[static_cast<std::size_t>(i)], EGL_EXTENSIONS);
        extensions.emplace_back(list ? list : "");
    }
    return extensions;
}

}  // namespace

void choose_compositing(WebKitWebView* view) {
    if (!software_gl_only(egl_device_extensions())) return;
    webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(view),
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
}

}  // namespace vebo
