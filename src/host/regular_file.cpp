/*
 * Opens a path only if it is a regular file and reads it up to a byte limit. RegularFile checks
 * the type before and after opening and owns the descriptor; read_regular_file then reads through
 * read_bounded, which fetches one byte past the limit so that an overlong file shows. The
 * PastBound choice decides whether such a file is refused or cut, and each failure ends as a
 * FileRefusal, with the errno where a system call failed.
 */
#include "host/regular_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace vebo {

namespace {

FileRefusal refusal_of(mode_t mode) {
    if (S_ISREG(mode)) return FileRefusal::none;
    return S_ISDIR(mode) ? FileRefusal::folder : FileRefusal::not_regular;
}

// ENOTDIR means that a part of the path is not a folder, so the file cannot exist either.
FileRefusal refusal_of_error(int err) {
    return err == ENOENT || err == ENOTDIR ? FileRefusal::missing : FileRefusal::failed;
}

}  // namespace

RegularFile::RegularFile(const std::string& path) {
    struct stat st;
    // stat follows symbolic links, so a link to a regular file is accepted. Looking first avoids
    // opening a device or pipe at all.
    if (stat(path.c_str(), &st) != 0) {
        error_ = errno;
        refusal_ = refusal_of_error(error_);
        return;
    }
    if ((refusal_ = refusal_of(st.st_mode)) != FileRefusal::none) return;
    // Non-blocking: should a pipe take the file's place after the look above, the open
    // still answers at once, and the check below refuses it.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        error_ = errno;
        refusal_ = refusal_of_error(error_);
        return;
    }
    if (fstat(fd, &st) != 0) {
        error_ = errno;
        refusal_ = FileRefusal::failed;
        close(fd);
        return;
    }
    if ((refusal_ = refusal_of(st.st_mode)) != FileRefusal::none) {
        close(fd);
        return;
    }
    // Kept only after both checks; the exits above close the descriptor themselves, and from here
    // the destructor does.
    fd_ = fd;
    size_ = st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
}

RegularFile::~RegularFile() {
    if (fd_ >= 0) close(fd_);
}

template <class Buffer>
int read_bounded(int fd, Buffer& out, std::uint64_t limit, std::uint64_t size_hint) {
    // With a limit of 10, `most` is 11. A 4-byte file gets a 5-byte buffer, whose spare byte lets
    // the next read report the end without growing; a 20-byte file stops at 11, which tells the
    // caller it ran over.
    const std::uint64_t most = limit == UINT64_MAX ? limit : limit + 1;  // one more: did it end?
    // Sized by what the file declares (never past the bound), then grown as it is read.
    out.resize(static_cast<std::size_t>(std::min(std::min(size_hint, limit) + 1, most)));
    std::size_t filled = 0;
    while (filled < most) {
        if (filled == out.size()) {
            out.resize(static_cast<std::size_t>(std::min<std::uint64_t>(out.size() + out.size() / 2 + 4096, most)));
        }
        ssize_t n = read(fd, out.data() + filled, out.size() - filled);
        if (n < 0) {
            // A signal interrupted the read before it got anything, so it is simply tried again.
            if (errno == EINTR) continue;
            out.resize(filled);
            return errno;
        }
        if (n == 0) break;
        filled += static_cast<std::size_t>(n);
    }
    out.resize(filled);
    return 0;
}

// The template's body is in this source file, so a further buffer type needs its own instantiation
// here to link.
template int read_bounded(int, std::string&, std::uint64_t, std::uint64_t);
template int read_bounded(int, std::vector<std::uint8_t>&, std::uint64_t, std::uint64_t);

FileRead read_regular_file(const std::string& path, std::uint64_t max_bytes, PastBound past) {
    FileRead result;
    RegularFile file(path);
    if (!file) {
        result.refusal = file.refusal();
        result.error = file.error();
        return result;
    }
    result.size = file.size();
    // Refused by declared size before reading; under the other choice the reading goes on and the
    // result is cut below.
    if (file.size() > max_bytes && past == PastBound::refuse) {
        result.refusal = FileRefusal::too_large;
        return result;
    }
    if (int err = read_bounded(file.fd(), result.bytes, max_bytes, file.size())) {
        result.refusal = FileRefusal::failed;
        result.error = err;
        result.bytes.clear();
        return result;
    }
    if (result.bytes.size() > max_bytes) {
        // It grew after it was opened.
        if (past == PastBound::refuse) {
            result.refusal = FileRefusal::too_large;
            result.bytes.clear();
            return result;
        }
        // Drops the extra probe byte; `size` still holds what the file declared when opened.
        result.bytes.resize(static_cast<std::size_t>(max_bytes));
        result.cut = true;
    }
    return result;
}

}  // namespace vebo
