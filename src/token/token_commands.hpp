// The credential commands; each runs on a pool thread (the keychain may block).
#pragma once

#include <string>

#include "host/app.hpp"

namespace vebo {

// Told to the page while `token_get` waits for the keyring to be unlocked.
inline constexpr const char* kKeyringLockedEvent = "vebo://keyring-locked";

Result<json> token_get(App& app);
Result<json> token_set(App& app, const std::string& token);
Result<json> token_clear(App& app);

}  // namespace vebo
