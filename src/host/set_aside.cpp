/*
 * Gives a damaged file a new timestamped name in its own folder, by hard link or by rename, then
 * syncs the folder and passes on a failure of that sync. A taken name leads to the next numbered
 * one, up to 99.
 */
#include "host/set_aside.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <string>

#include "host/atomic_write.hpp"
#include "host/os_error.hpp"

namespace vebo {

Result<std::filesystem::path> keep_aside(const std::filesystem::path& file, Aside how) {
    char stamp[32];
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
    const std::string base = file.string() + ".damaged-" + stamp;
    for (int n = 1; n < 100; ++n) {
        std::string copy = n == 1 ? base : base + "-" + std::to_string(n);
        // Neither call ever replaces an existing copy; link() names a link itself, not its target.
        int err = EPERM;
        if (how == Aside::second_name) err = link(file.c_str(), copy.c_str()) == 0 ? 0 : errno;
        // For Aside::move, err still holds its initial EPERM, so the rename runs at once. For
        // second_name it runs only when link() failed for another reason than a taken name.
        if (err && err != EEXIST) {
            err = renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, copy.c_str(), RENAME_NOREPLACE) == 0 ? 0 : errno;
        }
        if (err == EEXIST) continue;
        if (err) return Err{os_error_text(err)};
        if (int synced = sync_folder(file.parent_path().string())) return Err{os_error_text(synced)};
        return std::filesystem::path(copy);
    }
    return Err{os_error_text(EEXIST)};
}

}  // namespace vebo
