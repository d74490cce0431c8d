// Whether the machine draws OpenGL in software only, read from the extension lists of the EGL
// devices it offers. Without a real GPU, WebKit's accelerated compositing runs through a
// software rasteriser (Mesa's llvmpipe) and costs far more CPU than drawing without it.
#pragma once

#include <string>
#include <vector>

namespace vebo {

// Mesa marks its software rasteriser's device with this extension.
inline constexpr const char* kSoftwareDeviceExtension = "EGL_MESA_device_software";

// True when there is at least one device and every one is a software rasteriser. An empty
// list says nothing (no device enumeration), so it never counts as software only.
bool software_gl_only(const std::vector<std::string>& device_extensions);

}  // namespace vebo
