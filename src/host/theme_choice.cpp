#include "host/theme_choice.hpp"

#include <cerrno>
#include <fstream>

#include "host/atomic_write.hpp"
#include "host/os_error.hpp"

namespace vebo {

namespace {

std::filesystem::path choice_file(const std::filesystem::path& data_dir) { return data_dir / "window-theme"; }

Err not_kept(int err, const std::filesystem::path& data_dir) {
    return Err{std::string(kThemeNotKept) + storage_failure_text(err, data_dir)};
}

}  // namespace

std::optional<std::string> read_theme_choice(const std::filesystem::path& data_dir) {
    std::ifstream in(choice_file(data_dir));
    std::string text;
    std::getline(in, text);
    if (text == "light" || text == "dark") return text;
    return std::nullopt;
}

Result<Done> keep_theme_choice(const std::filesystem::path& data_dir, const std::optional<std::string>& choice) {
    std::error_code ec;
    if (!choice) {
        std::filesystem::remove(choice_file(data_dir), ec);
        if (ec) return not_kept(ec.value(), data_dir);
        if (int err = sync_folder(data_dir.string()); err && err != ENOENT) return not_kept(err, data_dir);
        return Done{};
    }
    std::filesystem::create_directories(data_dir, ec);
    if (ec) return not_kept(ec.value(), data_dir);
    if (int err = write_atomically(choice_file(data_dir).string(), *choice + "\n")) return not_kept(err, data_dir);
    return Done{};
}

}  // namespace vebo
