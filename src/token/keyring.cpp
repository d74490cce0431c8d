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

// Whether the item is there and locked, asked without unlocking it: a read would then wait on
// the desktop's password prompt. Anything that fails here says no; the read itself tells.
bool item_locked(const std::string& service) {
    GError* error = nullptr;
    SecretService* secrets = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
    if (!secrets) {
        g_clear_error(&error);
        return false;
    }
    GHashTable* attributes =
        secret_attributes_build(credential_schema(), "service", service.c_str(), "account", kKeyringAccount, nullptr);
    GList* items = secret_service_search_sync(secrets, credential_schema(), attributes, SECRET_SEARCH_ALL, nullptr, &error);
    bool locked = false;
    for (GList* item = items; item; item = item->next) locked = locked || secret_item_get_locked(SECRET_ITEM(item->data));
    g_list_free_full(items, g_object_unref);
    g_hash_table_unref(attributes);
    g_clear_error(&error);
    g_object_unref(secrets);
    return locked;
}

}  // namespace

// Every operation names the item anew and keeps nothing between calls.
Result<std::optional<std::string>> Keyring::read() {
    if (on_locked_ && item_locked(service_)) on_locked_();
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
