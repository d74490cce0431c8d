/*
 * Finds the engine's folder for a page database, reports why the data folder refuses writes, and
 * moves a database folder aside. Both requests first resolve the data folder and probe it with
 * folder_write_problem, and their failures carry the user-facing text from storage_failure_text.
 */
#include "host/page_storage.hpp"

#include <glib.h>

#include <cerrno>
#include <chrono>
#include <system_error>

#include "host/atomic_write.hpp"
#include "host/os_error.hpp"

namespace vebo {

namespace {

// The engine names an origin's folder by its scheme, host and port (0: none).
constexpr const char* kPageOriginFolder = "vebochat_localhost_0";
// Counted in bytes, not characters: a name of 256 bytes passes, 257 is refused.
constexpr std::size_t kLongestName = 256;

// GLib returns lower-case hexadecimal in a string the caller must free, hence the copy, the g_free
// and the upper-casing.
std::string sha256_upper(const std::string& text) {
    gchar* hex = g_compute_checksum_for_data(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(text.data()), text.size());
    std::string upper(hex);
    g_free(hex);
    for (char& c : upper) c = static_cast<char>(g_ascii_toupper(c));
    return upper;
}

}  // namespace

std::filesystem::path page_database_folder(const std::filesystem::path& data_dir, const std::string& name) {
    return data_dir / "webview" / "databases" / "indexeddb" / "v1" / kPageOriginFolder / sha256_upper(name);
}

Result<json> storage_problem(App& app) {
    auto dir = app.data_dir();
    if (!dir) return Err{dir.error()};
    const int err = folder_write_problem(*dir);
    return json{{"folder", dir->string()}, {"advice", err ? json(storage_failure_text(err, *dir)) : json(nullptr)}};
}

Result<json> set_aside_page_database(App& app, const std::string& name) {
    if (name.empty() || name.size() > kLongestName) return Err{"name: not a database of the page"};
    auto dir = app.data_dir();
    if (!dir) return Err{dir.error()};
    if (int err = folder_write_problem(*dir)) return Err{storage_failure_text(err, *dir)};
    const auto folder = page_database_folder(*dir, name);
    std::error_code ec;
    // Nothing to move is a success with null, which the caller can tell from an Err.
    if (!std::filesystem::is_directory(folder, ec)) return json(nullptr);
    const auto aside_dir = *dir / "webview-damaged";
    std::filesystem::create_directories(aside_dir, ec);
    if (ec) return Err{storage_failure_text(ec.value(), *dir)};
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
    // The name is the page's; only its hash names a folder, so the aside folder carries the hash too.
    auto aside = aside_dir / (folder.filename().string() + ".damaged-" + std::to_string(seconds.count()));
    // Two moves of one database within the same second would collide, so "-1", "-2" and so on is
    // added until the name is free.
    for (int n = 1; std::filesystem::exists(aside, ec); ++n) {
        aside = aside_dir / (folder.filename().string() + ".damaged-" + std::to_string(seconds.count()) + "-" + std::to_string(n));
    }
    // A rename moves the folder whole without copying, which works only while both places are on
    // one file system.
    std::filesystem::rename(folder, aside, ec);
    if (ec) return Err{storage_failure_text(ec.value(), *dir)};
    // The rename changed two parent folders, the one it left and the one it entered, so both are
    // synced.
    sync_folder(folder.parent_path().string());
    sync_folder(aside_dir.string());
    return json(aside.string());
}

}  // namespace vebo
