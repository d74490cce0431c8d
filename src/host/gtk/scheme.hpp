// Serves the embedded bundle under vebochat://localhost/.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "host/assets.hpp"
#include "host/held_bytes.hpp"

namespace vebo {

inline constexpr const char* kAppScheme = "vebochat";

// Registers the scheme on `context` as secure and CORS-enabled, answering from `bundle` with
// `csp` on every HTML response, and under kHeldPathPrefix with what `held` holds, once.
void register_app_scheme(WebKitWebContext* context, BundleTable bundle, std::string csp, HeldBytes& held);

}  // namespace vebo
