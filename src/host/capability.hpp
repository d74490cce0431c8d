// The capability check of every command from a page: only the window "main", only on the
// application's own origin; for plugin commands, only the granted ones.
#pragma once

#include <string>

#include "host/manifest.hpp"

namespace vebo {

inline constexpr const char* kAppOrigin = "vebochat://localhost";

// Whether a page at `page_url` in window `label` may call `command` ("plugin:x|y" or a
// program command).
// Answers the refusal text, or an empty text when allowed.
std::string capability_refusal(const Capability& cap, const std::string& label, const std::string& page_url,
                               const std::string& command);

// Whether `url` is on the application's own origin.
bool is_app_origin(const std::string& url);

}  // namespace vebo
