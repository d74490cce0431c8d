#include "host/os_error.hpp"

#include <cstring>

namespace vebo {

std::string os_error_text(int err) {
    char buf[256];
    // GNU strerror_r: returns a pointer to the text, which may or may not be `buf`.
    const char* text = strerror_r(err, buf, sizeof buf);
    return std::string(text) + " (os error " + std::to_string(err) + ")";
}

}  // namespace vebo
