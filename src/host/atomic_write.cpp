/*
 * Collects new content in a temporary file and renames it over the target once it is complete. The
 * constructor opens that file, write adds to it and commit makes it final; the first error stays
 * in err_, and later writes and commits just return it. fd_ and temp_ record what is still to be
 * cleaned up, so abandon can run after a failure at any stage and again from the destructor.
 */
#include "host/atomic_write.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>
#include <utility>

namespace vebo {

namespace {

std::string folder_of(const std::string& path) { return std::filesystem::path(path).parent_path().string(); }

// The same folder is used because rename cannot cross file systems. "a.txt" has an empty parent,
// so its temporary name is relative too; "/a" has the parent "/", which gets no second slash.
std::string temp_name_beside(const std::string& path) {
    thread_local std::mt19937_64 rng{std::random_device{}()};
    char tail[40];
    std::snprintf(tail, sizeof tail, ".vebo-write-%016llx", static_cast<unsigned long long>(rng()));
    std::string dir = folder_of(path);
    return dir.empty() ? std::string(tail) : (dir.back() == '/' ? dir : dir + "/") + tail;
}

// write may take only part of the data, so the loop continues with the rest and repeats a call
// that a signal interrupted.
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

FileReplacement::FileReplacement(std::string path, mode_t new_mode, std::optional<mode_t> fixed_mode)
    : path_(std::move(path)) {
    struct stat old;
    bool exists = stat(path_.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    for (int attempt = 0; fd_ < 0 && attempt < 8; ++attempt) {
        temp_ = temp_name_beside(path_);
        // O_EXCL makes a name already in use fail with EEXIST instead of opening that file;
        // another random name is then tried, up to eight in all.
        fd_ = open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, fixed_mode.value_or(new_mode));
        if (fd_ < 0 && errno != EEXIST) break;
    }
    if (fd_ < 0) {
        err_ = errno;
        // Cleared so that abandon does not unlink a file this object never created.
        temp_.clear();
        return;
    }
    // A permission that cannot be set is not worth losing the write for.
    if (fixed_mode) {
        (void)fchmod(fd_, *fixed_mode);
    } else if (exists) {
        (void)fchmod(fd_, old.st_mode & 07777);
    }
}

FileReplacement::~FileReplacement() { abandon(); }

void FileReplacement::abandon() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    if (!temp_.empty()) unlink(temp_.c_str());
    temp_.clear();
}

int FileReplacement::write(std::string_view data) {
    if (err_) return err_;
    if ((err_ = write_all(fd_, data))) abandon();
    return err_;
}

int FileReplacement::commit() {
    if (err_) return err_;
    // Flushed before the rename: otherwise a crash can leave the new name on an empty file.
    if (fsync(fd_) != 0) err_ = errno;
    if (close(fd_) != 0 && !err_) err_ = errno;
    fd_ = -1;
    if (!err_ && rename(temp_.c_str(), path_.c_str()) != 0) err_ = errno;
    if (err_) {
        abandon();
        return err_;
    }
    temp_.clear();
    return err_ = sync_folder(folder_of(path_));
}

int write_atomically(const std::string& path, std::string_view data, mode_t new_mode,
                     std::optional<mode_t> fixed_mode) {
    FileReplacement file(path, new_mode, fixed_mode);
    // The result can be dropped here, since commit returns the same error.
    file.write(data);
    return file.commit();
}

}  // namespace vebo
