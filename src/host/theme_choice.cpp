/*
 * Stores the theme choice as one small file in the data folder and reads it back leniently: a
 * first line other than exactly "light" or "dark" counts as no choice. Storing and forgetting
 * report failures through not_kept, while reading has no error result.
 */
#include "host/theme_choice.hpp"

#include <cerrno>
#include <cstdio>

#include "host/atomic_write.hpp"
#include "host/os_error.hpp"
#include "host/regular_file.hpp"
#include "host/set_aside.hpp"

namespace vebo {

namespace {

std::filesystem::path choice_file(const std::filesystem::path& data_dir) { return data_dir / "window-theme"; }

Err not_kept(int err, const std::filesystem::path& data_dir) {
    return Err{std::string(kThemeNotKept) + storage_failure_text(err, data_dir)};
}

}  // namespace

std::optional<std::string> read_theme_choice(const std::filesystem::path& data_dir) {
    const std::filesystem::path file = choice_file(data_dir);
    FileRead read = read_regular_file(file.string(), kMaxThemeFileBytes);
    if (read.refusal == FileRefusal::not_regular || read.refusal == FileRefusal::too_large) {
        // Not something this program wrote: moved aside unread, so no later start meets it.
        auto copy = keep_aside(file, Aside::move);
        if (copy) std::fprintf(stderr, "%s%s\n", kThemeSetAside, copy->c_str());
        return std::nullopt;
    }
    // Without a newline, find gives npos and substr keeps the whole text, so "dark" reads the same
    // as "dark\n".
    const std::string text = read.bytes.substr(0, read.bytes.find('\n'));
    if (text == "light" || text == "dark") return text;
    return std::nullopt;
}

Result<Done> keep_theme_choice(const std::filesystem::path& data_dir, const std::optional<std::string>& choice) {
    std::error_code ec;
    if (!choice) {
        std::filesystem::remove(choice_file(data_dir), ec);
        if (ec) return not_kept(ec.value(), data_dir);
        // ENOENT passes because a data folder that does not exist holds no choice to forget;
        // remove likewise sets no error for a missing file.
        if (int err = sync_folder(data_dir.string()); err && err != ENOENT) return not_kept(err, data_dir);
        return Done{};
    }
    std::filesystem::create_directories(data_dir, ec);
    if (ec) return not_kept(ec.value(), data_dir);
    if (int err = write_atomically(choice_file(data_dir).string(), *choice + "\n")) return not_kept(err, data_dir);
    return Done{};
}

}  // namespace vebo
