// Serves the embedded bundle under vebochat://localhost/.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "host/assets.hpp"

namespace vebo {

inline constexpr const char* kAppScheme = "vebochat";

// Registers the scheme on `context` as secure, CORS-enabled and local, answering from
// `bundle` with `csp` on every HTML response.
void register_app_scheme(WebKitWebContext* context, BundleTable bundle, std::string csp);

}  // namespace vebo
