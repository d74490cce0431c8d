// Reading from the EGL devices whether OpenGL is drawn in software only.
#include <gtest/gtest.h>

#include "host/gl_devices.hpp"

using namespace vebo;

namespace {

TEST(GlDevices, SoftwareOnlyWhenEveryDeviceIsASoftwareRasteriser) {
    const std::string software = "EGL_MESA_device_software EGL_EXT_device_drm_render_node";
    const std::string gpu = "EGL_EXT_device_drm EGL_EXT_device_drm_render_node";
    struct Case {
        const char* what;
        std::vector<std::string> devices;
        bool software_only;
    };
    // Extension names must match as whole words: a substring search would accept
    // "EGL_MESA_device_software_x". The empty list needs its own answer too, because "every device
    // is software" holds trivially for no devices, yet the result must be false.
    const Case cases[] = {
        {"Mesa's rasteriser alone", {software}, true},
        {"a GPU beside the rasteriser", {gpu, software}, false},
        {"a GPU alone", {gpu}, false},
        {"no device listed: nothing known", {}, false},
        {"a device with no extensions", {""}, false},
        {"a longer name that only starts alike", {"EGL_MESA_device_software_x"}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(software_gl_only(c.devices), c.software_only) << c.what;
}

}  // namespace
