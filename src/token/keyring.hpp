// The vault on the Secret Service: one generic password item with the attributes
// service = the application identifier and account = "device-token".
#pragma once

#include <functional>
#include <string>

#include "token/vault.hpp"

namespace vebo {

inline constexpr const char* kKeyringAccount = "device-token";

class Keyring final : public Vault {
public:
    // `service` is the application identifier; tests pass their own so that they never
    // touch the real item. `on_locked` runs before a read that waits for the user to unlock the
    // keyring (the desktop asks for the password, however long that takes).
    explicit Keyring(std::string service, std::function<void()> on_locked = {})
        : service_(std::move(service)), on_locked_(std::move(on_locked)) {}

    Result<std::optional<std::string>> read() override;
    Result<Done> write(const std::string& credential) override;
    Result<Done> erase() override;

private:
    std::string service_;
    std::function<void()> on_locked_;
};

}  // namespace vebo
