// When the main view gives up accelerated compositing: only where every GL device is Mesa's
// software rasteriser.
#include <gtest/gtest.h>

#include "host/software_gl.hpp"

using namespace vebo;

namespace {

// Decides from extension lists whether software rendering is all there is. Each string holds the
// names of one device's extensions, separated by spaces, and a table row gives the devices found
// together. The answer is true when there is at least one device and each of them lists
// EGL_MESA_device_software, so a single GPU makes it false.
const std::string kMesaSoftware = "EGL_MESA_device_software EGL_EXT_device_drm_render_node";
const std::string kMesaHardware = "EGL_EXT_device_drm EGL_EXT_device_drm_render_node";
const std::string kNvidia = "EGL_NV_device_cuda EGL_EXT_device_drm EGL_EXT_device_drm_render_node";

struct DevicesRow {
    const char* why;
    std::vector<std::string> devices;
    bool software_only;
};

TEST(OnlySoftwareGl, Table) {
    const DevicesRow rows[] = {
        {"Mesa's software device alone", {kMesaSoftware}, true},
        {"its extension anywhere in the list", {"EGL_EXT_device_drm_render_node EGL_MESA_device_software"}, true},
        {"a GPU beside the software device", {kMesaHardware, kMesaSoftware}, false},
        {"another vendor's GPU beside it", {kMesaSoftware, kNvidia}, false},
        {"a GPU alone", {kMesaHardware}, false},
        {"no device: nothing is known", {}, false},
        {"a device that lists no extensions", {""}, false},
        {"a longer name is not the extension", {"EGL_MESA_device_software_x"}, false},
    };
    // Names are compared whole: a plain substring search would accept the row ending in "_x".
    for (const auto& row : rows) EXPECT_EQ(only_software_gl(row.devices), row.software_only) << row.why;
}

}  // namespace
