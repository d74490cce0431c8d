/*
 * Searches each device's extension string for the software marker; one device without it makes the
 * answer false.
 */
#include "host/gl_devices.hpp"

#include <algorithm>
#include <sstream>

namespace vebo {

namespace {

bool lists_extension(const std::string& extensions, const std::string& wanted) {
    std::istringstream words(extensions);
    std::string word;
    // Compares whole words, as a substring search would also accept a longer name containing the
    // wanted one.
    while (words >> word) {
        if (word == wanted) return true;
    }
    return false;
}

}  // namespace

bool software_gl_only(const std::vector<std::string>& device_extensions) {
    return !device_extensions.empty() && std::all_of(device_extensions.begin(), device_extensions.end(), [](const std::string& e) {
        return lists_extension(e, kSoftwareDeviceExtension);
    });
}

}  // namespace vebo
