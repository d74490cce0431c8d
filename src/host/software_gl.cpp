#include "host/software_gl.hpp"

#include <algorithm>
#include <sstream>

namespace vebo {

namespace {

// Mesa marks its software device with this extension; a hardware device never has it.
constexpr const char* kSoftwareDevice = "EGL_MESA_device_software";

}  // namespace

bool lists_extension(const std::string& extensions, const std::string& extension) {
    std::istringstream words(extensions);
    std::string word;
    while (words >> word) {
        if (word == extension) return true;
    }
    return false;
}

bool only_software_gl(const std::vector<std::string>& device_extensions) {
    return !device_extensions.empty() && std::all_of(device_extensions.begin(), device_extensions.end(),
                                                      [](const std::string& e) { return lists_extension(e, kSoftwareDevice); });
}

}  // namespace vebo
