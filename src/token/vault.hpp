// The session credential's storage: the system keychain behind `Vault`, and the plain-text
// `device-token` file that older versions kept in the data folder (only read, moved into
// the keychain and deleted; never written).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "host/app.hpp"

namespace vebo {

class Vault {
public:
    virtual ~Vault() = default;
    // The stored credential; none when nothing is stored.
    virtual Result<std::optional<std::string>> read() = 0;
    virtual Result<Done> write(const std::string& credential) = 0;
    // Succeeds also when nothing is stored.
    virtual Result<Done> erase() = 0;
};

inline constexpr const char* kInvalidSession = "Sessão inválida.";
inline constexpr const char* kKeychainWriteFailed =
    "Não foi possível guardar a sessão no porta-chaves do sistema. Desbloqueia o porta-chaves (ou o Gestor de "
    "Credenciais no Windows) e tenta novamente.";

inline constexpr const char* kKeychainReadFailed =
    "Não foi possível ler a sessão no porta-chaves do sistema. Desbloqueia o porta-chaves e volta a abrir a app, "
    "ou inicia sessão de novo.";

// 20 to 256 bytes, each an ASCII letter, a digit, "_" or "-".
bool valid_credential(std::string_view credential);

Result<std::filesystem::path> legacy_path(const App& app);
// A credential and a line end take far less; more is not a credential of ours.
inline constexpr std::uint64_t kMaxLegacyFileBytes = 4096;
inline constexpr const char* kLegacySetAside = "O ficheiro da sessão antiga não era uma sessão e foi guardado à parte em ";
// The file's text without surrounding white space; none when it is missing, unreadable,
// not UTF-8 or blank. A device, a named pipe or a file over kMaxLegacyFileBytes in its place
// is moved aside, unread.
std::optional<std::string> read_legacy(const std::filesystem::path& path);
// Succeeds also when the file does not exist.
Result<Done> remove_legacy(const std::filesystem::path& path);

// The credential from the vault, or from the former file (moved into the vault when the
// vault holds none). An unreadable vault falls back to the file untouched; with nothing in
// the file either it fails with `kKeychainReadFailed`.
Result<std::optional<std::string>> load(Vault& vault, const std::filesystem::path& legacy);
// Checks and stores a new credential, then deletes the former file.
Result<Done> store(Vault& vault, const std::filesystem::path& legacy, const std::string& credential);
// Sign-out: deletes the former file and erases the vault; the erase's failure wins.
Result<Done> clear(Vault& vault, const std::filesystem::path& legacy);

}  // namespace vebo
