#include "token/keyring.hpp"

#include <libsecret/secret.h>

namespace vebo {

namespace {

// Matched on the attributes only, so an item stored by another tool under the same
// service and account is found too.
const SecretSchema* credential_schema() {
    static const SecretSchema schema = [] {
        SecretSchema s{};
        s.name = "org.freedesktop.Secret.Generic";
        s.flags = SECRET_SCHEMA_DONT_MATCH_NAME;
        s.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
        s.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return s;
    }();
    return &schema;
}

Err take_error(GError* error) {
    Err err{error && error->message ? error->message : "the Secret Service failed"};
    if (error) g_error_free(error);
    return err;
}

}  // namespace

// Every operation names the item anew and keeps nothing between calls.
Result<std::optional<std::string>> Keyring::read() {
    GError* error = nullptr;
    gchar* password = secret_password_lookup_sync(credential_schema(), nullptr, &error, "service", service_.c_str(),
                                                  "account", kKeyringAccount, nullptr);
    if (error) return take_error(error);
    if (!password) return std::optional<std::string>();
    std::string value(password);
    secret_password_free(password);
    return std::optional<std::string>(std::move(value));
}

Result<Done> Keyring::write(const std::string& credential) {
    GError* error = nullptr;
    const std::string label = service_ + " (" + kKeyringAccount + ")";
    gboolean ok = secret_password_store_sync(credential_schema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                             credential.c_str(), nullptr, &error, "service", service_.c_str(),
                                             "account", kKeyringAccount, nullptr);
    if (!ok || error) return take_error(error);
    return Done{};
}

Result<Done> Keyring::erase() {
    GError* error = nullptr;
    // FALSE without an error means there was nothing to erase.
    secret_password_clear_sync(credential_schema(), nullptr, &error, "service", service_.c_str(), "account",
                               kKeyringAccount, nullptr);
    if (error) return take_error(error);
    return Done{};
}

}  // namespace vebo
