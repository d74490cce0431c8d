#include "code/files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "base/paths.hpp"
#include "base/text.hpp"
#include "host/atomic_write.hpp"

namespace vebo {

namespace {

struct Fd {
    int fd;
    ~Fd() {
        if (fd >= 0) close(fd);
    }
};

// Reads the open file to its end into `out`. More than `limit` bytes fails with EFBIG.
template <class Buffer>
int read_to_end(int fd, Buffer& out, std::uint64_t limit) {
    struct stat st;
    std::size_t size = 0;
    if (fstat(fd, &st) == 0 && st.st_size > 0) size = static_cast<std::size_t>(st.st_size);
    out.resize(size + 1);  // one spare byte tells whether the file grew
    std::size_t filled = 0;
    for (;;) {
        if (filled == out.size()) out.resize(out.size() + out.size() / 2 + 4096);
        ssize_t n = read(fd, out.data() + filled, out.size() - filled);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) break;
        filled += static_cast<std::size_t>(n);
        if (filled > limit) return EFBIG;
    }
    out.resize(filled);
    return 0;
}

}  // namespace

Result<json> list_dir(const std::string& dir) {
    struct CloseDir {
        void operator()(DIR* d) const { closedir(d); }
    };
    std::unique_ptr<DIR, CloseDir> d(opendir(dir.c_str()));
    if (!d) return Err{os_error_text(errno)};
    json entries = json::array();
    for (;;) {
        errno = 0;
        dirent* e = readdir(d.get());
        if (!e) {
            if (errno != 0) return Err{os_error_text(errno)};
            break;
        }
        std::string_view name = e->d_name;
        if (name == "." || name == "..") continue;
        bool is_dir = e->d_type == DT_DIR;
        if (e->d_type == DT_UNKNOWN) {
            struct stat st;
            is_dir = fstatat(dirfd(d.get()), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
        }
        json entry = json::object();
        entry["name"] = utf8_lossy(name);
        entry["is_dir"] = is_dir;
        entries.push_back(std::move(entry));
    }
    return entries;
}

Result<std::string> read_text(const std::string& path) {
    // Non-blocking, so a named pipe without a writer reads as empty instead of holding
    // the command thread (and every command behind it) forever. Regular files ignore it.
    Fd f{open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
    if (f.fd < 0) return Err{os_error_text(errno)};
    std::string text;
    if (int err = read_to_end(f.fd, text, UINT64_MAX)) return Err{os_error_text(err)};
    if (!is_valid_utf8(text)) return Err{"stream did not contain valid UTF-8"};
    return text;
}

Result<Bytes> read_bytes(const std::string& path) {
    const Err too_big{"ficheiro grande de mais (mais de 50 MB)"};
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return Err{os_error_text(errno)};
    if (!S_ISREG(st.st_mode)) return Err{"não é um ficheiro"};
    if (static_cast<std::uint64_t>(st.st_size) > kMaxReadBytes) return too_big;
    Fd f{open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (f.fd < 0) return Err{os_error_text(errno)};
    Bytes bytes;
    // The limit holds even for a file that grows between the check and the read.
    if (int err = read_to_end(f.fd, bytes.data, kMaxReadBytes)) return err == EFBIG ? too_big : Err{os_error_text(err)};
    return bytes;
}

Result<Done> write_text(const std::string& path, const std::string& contents) {
    std::string parent = parent_of(path);
    if (!parent.empty()) {
        if (int err = make_dirs(parent)) return Err{os_error_text(err)};
    }
    if (int err = write_atomically(path, contents)) return Err{os_error_text(err)};
    return Done{};
}

json computer_info() {
    std::string name = "O meu computador";
    for (const char* var : {"COMPUTERNAME", "HOSTNAME"}) {
        const char* value = std::getenv(var);
        if (value && is_valid_utf8(value)) {
            name = value;
            break;
        }
    }
    json info = json::object();
    info["name"] = name;
    info["platform"] = "linux";
    return info;
}

}  // namespace vebo
