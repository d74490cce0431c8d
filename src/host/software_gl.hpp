// Whether the machine draws GL only through Mesa's software rasteriser (llvmpipe, softpipe).
// There, WebKit's accelerated compositing costs the page's process far more CPU than it
// saves: every layer is textured, composited and read back on the CPU. Where any device is
// real hardware, nothing changes.
#pragma once

#include <string>
#include <vector>

namespace vebo {

// `device_extensions` holds the EGL extension string of each device the machine offers
// (eglQueryDeviceStringEXT(device, EGL_EXTENSIONS)). True only when there is at least one
// device and every one of them is Mesa's software device; no device at all tells nothing.
bool only_software_gl(const std::vector<std::string>& device_extensions);

// Whether a space-separated extension string names `extension` (whole names only).
bool lists_extension(const std::string& extensions, const std::string& extension);

}  // namespace vebo
