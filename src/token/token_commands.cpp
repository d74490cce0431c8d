/*
 * Answers the page's three credential requests by working out the former file's path, building a
 * short-lived keyring for the application identifier and handing both to the vault functions. An
 * error from either step goes back as it came.
 */
#include "token/token_commands.hpp"

#include "token/keyring.hpp"
#include "token/vault.hpp"

namespace vebo {

// The dispatcher runs these on a pool thread: the keychain may wait for the user.

Result<json> token_get(App& app) {
    auto path = legacy_path(app);
    if (!path) return Err{path.error()};
    Keyring keyring(app.settings().identifier, [&app] {
        if (app.emit) app.emit(kKeyringLockedEvent, json(true));
    });
    auto credential = load(keyring, *path);
    if (!credential) return Err{credential.error()};
    // Null is a success: no credential is stored, which the page can tell apart from a failed
    // read.
    return *credential ? json(**credential) : json(nullptr);
}

Result<json> token_set(App& app, const std::string& token) {
    auto path = legacy_path(app);
    if (!path) return Err{path.error()};
    Keyring keyring(app.settings().identifier);
    auto stored = store(keyring, *path, token);
    if (!stored) return Err{stored.error()};
    return json(nullptr);
}

Result<json> token_clear(App& app) {
    auto path = legacy_path(app);
    if (!path) return Err{path.error()};
    Keyring keyring(app.settings().identifier);
    auto cleared = clear(keyring, *path);
    if (!cleared) return Err{cleared.error()};
    return json(nullptr);
}

}  // namespace vebo
