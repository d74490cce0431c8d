/*
 * Does the disk work behind the file commands on the path as given: confinement is the caller's
 * duty and must come first. Reads accept regular files only, hold to a size limit and turn a
 * refusal into text through refused. Text must be valid UTF-8, while read_bytes takes any content.
 * Writing makes the parent folders and then replaces the content through write_atomically.
 */
#include "code/files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/paths.hpp"
#include "base/text.hpp"
#include "host/atomic_write.hpp"
#include "host/regular_file.hpp"

namespace vebo {

namespace {

const char* const kNotUtf8 = "stream did not contain valid UTF-8";

// The text of a refusal, as the system words it where it has words for it.
Err refused(FileRefusal refusal, int error, const char* too_large) {
    switch (refusal) {
        case FileRefusal::folder:
            return Err{os_error_text(EISDIR)};
        case FileRefusal::not_regular:
            return Err{kNotAFile};
        case FileRefusal::too_large:
            return Err{too_large};
        default:
            // An error number of 0 becomes EIO, so a failure is not worded as success.
            return Err{os_error_text(error ? error : EIO)};
    }
}

// Moves past `lines` line ends of the open file, reading a chunk at a time, and leaves in
// `rest` what followed the last of them in its chunk. False at the file's end; an error
// number in `err`.
bool skip_lines(int fd, std::uint64_t lines, std::string& rest, int& err) {
    std::uint64_t scanned = 0;
    std::string chunk;
    while (lines > 0) {
        // Tested before each chunk, so a far-off line ends the scan instead of reading a huge file
        // through. The caller words EFBIG as kLineTooFar.
        if (scanned >= kMaxLineScanBytes) return err = EFBIG, false;
        if ((err = read_bounded(fd, chunk, 64 * 1024 - 1, 64 * 1024))) return false;
        if (chunk.empty()) return false;
        scanned += chunk.size();
        const char* at = chunk.data();
        const char* end = chunk.data() + chunk.size();
        // The search resumes just past each line end. With one line to skip, the chunk "a\nbc"
        // leaves `at` on "b" and `rest` gets "bc"; the descriptor is already past those bytes, so
        // the caller could not read them again.
        while (lines > 0 && (at = static_cast<const char*>(std::memchr(at, '\n', end - at)))) {
            ++at;
            --lines;
        }
        if (lines == 0) rest.assign(at, end);
    }
    return true;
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
        // readdir gives null both at the end and on failure, and leaves errno alone at the end, so
        // only a cleared errno tells them apart.
        errno = 0;
        dirent* e = readdir(d.get());
        if (!e) {
            if (errno != 0) return Err{os_error_text(errno)};
            break;
        }
        std::string_view name = e->d_name;
        if (name == "." || name == "..") continue;
        // A link to a folder counts as not a folder, since d_type describes the link itself. The
        // fallback for file systems that give no type does not follow links either, so both ways
        // agree.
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
    FileRead read = read_regular_file(path, kMaxTextBytes);
    if (!read) return refused(read.refusal, read.error, kTextTooLarge);
    // Invalid bytes are refused and not replaced: text holding U+FFFD in their place would alter
    // the file if it were written back.
    if (!is_valid_utf8(read.bytes)) return Err{kNotUtf8};
    return std::move(read.bytes);
}

Result<TextPart> read_text_part(const std::string& path, std::uint64_t from_line, std::uint64_t max_bytes) {
    max_bytes = std::min(max_bytes, kMaxTextBytes);
    RegularFile file(path);
    if (!file) return refused(file.refusal(), file.error(), kTextTooLarge);
    TextPart part;
    // Set before the skip, so a request past the last line still reports the file's size along
    // with its empty text.
    part.size = file.size();
    std::string start;
    int err = 0;
    if (!skip_lines(file.fd(), from_line > 1 ? from_line - 1 : 0, start, err)) {
        if (err == EFBIG) return Err{kLineTooFar};
        if (err) return Err{os_error_text(err)};
        return part;  // the file ends before that line
    }
    std::string more;
    // The part begins with what skip_lines had already read: with a limit of 10 and 4 bytes in
    // `start`, 6 more are asked for. When `start` exactly fills the limit the read still happens,
    // because only bytes beyond the limit show that the text was cut.
    if (start.size() <= max_bytes) {
        if (int failed = read_bounded(file.fd(), more, max_bytes - start.size(), file.size())) {
            return Err{os_error_text(failed)};
        }
    }
    part.text = std::move(start) + more;
    if (part.text.size() > max_bytes) {
        part.cut = true;
        part.text.resize(max_bytes);
        // Steps back from a split character, which would otherwise fail the check below. "aé" is
        // three bytes; cut at 2 it becomes "a".
        part.text.resize(end_of_whole_sequences(part.text));
    }
    if (!is_valid_utf8(part.text)) return Err{kNotUtf8};
    return part;
}

Result<Bytes> read_bytes(const std::string& path) {
    RegularFile file(path);
    // Tested ahead of refused, which would word a folder as the system's EISDIR text.
    if (file.refusal() == FileRefusal::folder) return Err{kNotAFile};
    if (!file) return refused(file.refusal(), file.error(), kBytesTooLarge);
    if (file.size() > kMaxReadBytes) return Err{kBytesTooLarge};
    Bytes bytes;
    if (int err = read_bounded(file.fd(), bytes.data, kMaxReadBytes, file.size())) return Err{os_error_text(err)};
    // The limit holds even for a file that grows between the check and the read.
    if (bytes.data.size() > kMaxReadBytes) return Err{kBytesTooLarge};
    return bytes;
}

Result<Done> write_text(const std::string& path, const std::string& contents) {
    std::string parent = parent_of(path);
    if (!parent.empty()) {
        // Creates the folders that confine found missing. They stay in place if the write then
        // fails.
        if (int err = make_dirs(parent)) return Err{os_error_text(err)};
    }
    if (int err = write_atomically(path, contents)) return Err{os_error_text(err)};
    return Done{};
}

json computer_info() {
    std::string name = "O meu computador";
    // COMPUTERNAME wins over HOSTNAME. A value that is not UTF-8 is passed over, as JSON text
    // cannot carry it, and the default name stays when neither can be used.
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
