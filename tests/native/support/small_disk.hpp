// A real file system that runs out of room, or that refuses every write: a tiny tmpfs mounted
// for one test. Mounting needs root (the tests run as root here and in CI); elsewhere the
// test is skipped with `why_not`.
#pragma once

#include <sys/mount.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "support/test_app.hpp"

namespace vebo {

class SmallDisk {
public:
    explicit SmallDisk(std::size_t bytes) : dir_(fresh_temp_dir("vebo-small-disk-")) {
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
        if (::mount("tmpfs", dir_.c_str(), "tmpfs", 0, options.c_str()) == 0) {
            mounted_ = true;
        } else {
            why_not_ = std::string("a tmpfs cannot be mounted here: ") + std::strerror(errno);
        }
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& why_not() const { return why_not_; }
    const std::filesystem::path& dir() const { return dir_; }
    // From now on nothing on it can be changed, whatever the permissions say.
    void make_read_only() const { ::mount(nullptr, dir_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr); }
    // Fills the disk to its last byte with a file of its own.
    void fill(const std::string& name) const {
        std::FILE* f = std::fopen((dir_ / name).c_str(), "wb");
        if (!f) return;
        static const char block[4096] = {};
        while (std::fwrite(block, 1, sizeof block, f) == sizeof block) {
        }
        std::fclose(f);
    }

private:
    std::filesystem::path dir_;
    bool mounted_ = false;
    std::string why_not_;
};

}  // namespace vebo
