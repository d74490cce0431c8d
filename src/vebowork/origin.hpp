// Which addresses a task window may show: public HTTPS sites on the default port.
#pragma once

#include <string>

#include "host/result.hpp"

namespace vebo {

inline constexpr const char* kNotPublicHttps = "Usa um site público HTTPS, sem credenciais ou portas alternativas.";

// The origin text ("https://" and the host as the URL parser holds it, no port), or why
// the address is refused.
Result<std::string> public_origin(const std::string& address);

// The address as the URL parser serialises it; the text itself when it does not parse.
std::string serialised_address(const std::string& address);

}  // namespace vebo
