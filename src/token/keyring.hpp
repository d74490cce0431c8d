// The vault on the Secret Service: one generic password item with the attributes
// service = the application identifier and account = "device-token".
#pragma once

#include <string>

#include "token/vault.hpp"

namespace vebo {

inline constexpr const char* kKeyringAccount = "device-token";

class Keyring final : public Vault {
public:
    // `service` is the application identifier; tests pass their own so that they never
    // touch the real item.
    explicit Keyring(std::string service) : service_(std::move(service)) {}

    Result<std::optional<std::string>> read() override;
    Result<Done> write(const std::string& credential) override;
    Result<Done> erase() override;

private:
    std::string service_;
};

}  // namespace vebo
