#include "token/vault.hpp"

#include <glib.h>

#include <cstdio>
#include <mutex>
#include <system_error>

#include "host/regular_file.hpp"
#include "host/set_aside.hpp"

namespace vebo {

namespace {

// Each of load, store and clear reads and then changes the vault and the former file.
// Two of them running at once (the first start moving the file while sign-in stores a
// fresh credential) could otherwise write the older value last, so they take turns.
std::mutex& vault_turn() {
    static std::mutex mu;
    return mu;
}

std::string_view trim(std::string_view text) {
    constexpr std::string_view space = " \t\n\r\f\v";
    auto first = text.find_first_not_of(space);
    if (first == std::string_view::npos) return {};
    auto last = text.find_last_not_of(space);
    return text.substr(first, last - first + 1);
}

}  // namespace

bool valid_credential(std::string_view credential) {
    if (credential.size() < 20 || credential.size() > 256) return false;
    for (unsigned char c : credential) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

Result<std::filesystem::path> legacy_path(const App& app) {
    auto dir = app.data_dir();
    if (!dir) return Err{dir.error()};
    return *dir / "device-token";
}

std::optional<std::string> read_legacy(const std::filesystem::path& path) {
    FileRead read = read_regular_file(path.string(), kMaxLegacyFileBytes);
    if (read.refusal == FileRefusal::not_regular || read.refusal == FileRefusal::too_large) {
        // No credential of ours: moved aside unread, so that no later start meets it.
        if (auto copy = keep_aside(path, Aside::move)) std::fprintf(stderr, "%s%s\n", kLegacySetAside, copy->c_str());
        return std::nullopt;
    }
    if (!read) return std::nullopt;
    const std::string& text = read.bytes;
    if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return std::nullopt;
    auto value = trim(text);
    if (value.empty()) return std::nullopt;
    return std::string(value);
}

Result<Done> remove_legacy(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
    if (ec) return Err{ec.message()};
    return Done{};
}

Result<std::optional<std::string>> load(Vault& vault, const std::filesystem::path& legacy) {
    std::lock_guard turn(vault_turn());
    auto stored = vault.read();
    if (!stored) {
        // Signed in all the same when the former file still holds the credential; otherwise the
        // user must hear that the session could not be read, not find themselves signed out.
        auto former = read_legacy(legacy);
        if (!former) return Err{kKeychainReadFailed};
        return former;
    }
    if (!*stored) {
        auto former = read_legacy(legacy);
        if (!former) return std::optional<std::string>();
        // The former value moves as it is: the checks of a new credential do not apply.
        if (vault.write(*former)) remove_legacy(legacy);
        return former;
    }
    remove_legacy(legacy);
    auto value = trim(**stored);
    if (value.empty()) return std::optional<std::string>();
    return std::optional<std::string>(std::string(value));
}

Result<Done> store(Vault& vault, const std::filesystem::path& legacy, const std::string& credential) {
    if (!valid_credential(credential)) return Err{kInvalidSession};
    std::lock_guard turn(vault_turn());
    if (!vault.write(credential)) return Err{kKeychainWriteFailed};
    remove_legacy(legacy);
    return Done{};
}

Result<Done> clear(Vault& vault, const std::filesystem::path& legacy) {
    std::lock_guard turn(vault_turn());
    auto removed = remove_legacy(legacy);
    auto erased = vault.erase();
    if (!erased) return erased;
    return removed;
}

}  // namespace vebo
