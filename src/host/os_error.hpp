// The system's error numbers as the text a failure carries.
#pragma once

#include <string>

namespace vebo {

// The system's description of an error number, as "<description> (os error <n>)".
std::string os_error_text(int err);

}  // namespace vebo
