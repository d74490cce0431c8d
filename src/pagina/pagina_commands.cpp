#include "pagina/pagina_commands.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "base/text.hpp"
#include "pagina/browser_find.hpp"
#include "pagina/browser_process.hpp"
#include "pagina/browser_rules.hpp"

namespace vebo {

namespace {

constexpr const char* kStateBroken = "estado do browser indisponível";

// Runs `fn` on the map under the state's lock; an operation that throws part-way marks
// the state broken for good.
template <class F>
auto with_browsers(BrowserState& state, F fn) -> std::optional<decltype(fn(state.open))> {
    std::lock_guard lock(state.mu);
    if (state.broken) return std::nullopt;
    try {
        return fn(state.open);
    } catch (...) {
        state.broken = true;
        return std::nullopt;
    }
}

// Nanoseconds since the epoch, in lowercase hexadecimal.
std::string new_browser_id() {
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch());
    char buf[32];
    std::snprintf(buf, sizeof buf, "%llx", static_cast<unsigned long long>(std::max<long long>(ns.count(), 0)));
    return buf;
}

std::filesystem::path temp_folder() {
    std::error_code ec;
    auto dir = std::filesystem::temp_directory_path(ec);
    return ec ? std::filesystem::path("/tmp") : dir;
}

}  // namespace

Result<json> code_browser_open(BrowserState& state, Channel on_message) {
    auto browser = find_browser(search_from_environment());
    if (!browser) return Err{kNoBrowser};

    std::string id = new_browser_id();
    std::string profile = (temp_folder() / ("vebochat-pagina-" + id)).string();
    // Made fresh and private: a folder that already exists in the shared temporary
    // folder may belong to someone else.
    if (mkdir(profile.c_str(), 0700) != 0) return Err{os_error_text(errno)};

    auto vivo = lancar(*browser, profile, std::move(on_message));
    if (!vivo) {
        std::error_code ec;
        std::filesystem::remove_all(profile, ec);
        return Err{vivo.error()};
    }
    auto added = with_browsers(state, [&](auto& open) { return open.emplace(id, *vivo).second; });
    if (!added || !*added) {
        fechar(*vivo);
        return Err{kStateBroken};
    }
    return json(id);
}

Result<json> code_browser_send(BrowserState& state, const std::string& id, const std::string& message) {
    auto allowed = check_message(message);
    if (!allowed) return Err{allowed.error()};
    auto found = with_browsers(state, [&](auto& open) {
        auto it = open.find(id);
        return it == open.end() ? nullptr : it->second;
    });
    if (!found) return Err{kStateBroken};
    if (!*found) return Err{"o browser já fechou"};
    // Only this browser's own lock is held while writing to its pipe.
    auto sent = enviar(**found, message);
    if (!sent) return Err{"o browser não aceitou a mensagem: " + sent.error()};
    return json(nullptr);
}

Result<json> code_browser_close(BrowserState& state, const std::string& id) {
    auto removed = with_browsers(state, [&](auto& open) {
        std::shared_ptr<Vivo> vivo;
        if (auto it = open.find(id); it != open.end()) {
            vivo = std::move(it->second);
            open.erase(it);
        }
        return vivo;
    });
    if (removed && *removed) fechar(std::move(*removed));
    return json(nullptr);
}

}  // namespace vebo
