#include "host/atomic_write.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>

namespace vebo {

namespace {

std::string folder_of(const std::string& path) { return std::filesystem::path(path).parent_path().string(); }

std::string temp_name_beside(const std::string& path) {
    thread_local std::mt19937_64 rng{std::random_device{}()};
    char tail[40];
    std::snprintf(tail, sizeof tail, ".vebo-write-%016llx", static_cast<unsigned long long>(rng()));
    std::string dir = folder_of(path);
    return dir.empty() ? std::string(tail) : (dir.back() == '/' ? dir : dir + "/") + tail;
}

int write_all(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

}  // namespace

int sync_folder(const std::string& folder) {
    int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    int err = fsync(fd) == 0 ? 0 : errno;
    close(fd);
    // Some file systems cannot sync a folder at all; the rename stands there as it is.
    return err == EINVAL ? 0 : err;
}

int write_atomically(const std::string& path, std::string_view data, mode_t new_mode,
                     std::optional<mode_t> fixed_mode) {
    struct stat old;
    bool exists = stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode);

    std::string temp;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 8; ++attempt) {
        temp = temp_name_beside(path);
        fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, fixed_mode.value_or(new_mode));
        if (fd < 0 && errno != EEXIST) return errno;
    }
    if (fd < 0) return EEXIST;

    // A permission that cannot be set is not worth losing the write for.
    if (fixed_mode) {
        (void)fchmod(fd, *fixed_mode);
    } else if (exists) {
        (void)fchmod(fd, old.st_mode & 07777);
    }
    int err = write_all(fd, data);
    // Flushed before the rename: otherwise a crash can leave the new name on an empty file.
    if (!err && fsync(fd) != 0) err = errno;
    if (close(fd) != 0 && !err) err = errno;
    if (!err && rename(temp.c_str(), path.c_str()) != 0) err = errno;
    if (err) {
        unlink(temp.c_str());
        return err;
    }
    return sync_folder(folder_of(path));
}

}  // namespace vebo
