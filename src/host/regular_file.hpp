// Reading a file that a user or a damaged disk may have replaced with something else: a link
// to a device, a named pipe, a folder or a file far larger than what it should hold. Only a
// regular file is ever read, never more than a bound, and nothing else is opened at all (a
// device's open can have effects of its own, and a pipe's read waits for a writer).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vebo {

enum class FileRefusal {
    none,
    missing,      // nothing there (or a dangling link)
    folder,
    not_regular,  // a device, a named pipe or a socket
    too_large,    // over the bound, by its declared size or by what it held when read
    failed,       // the system refused to look at it or to read it
};

// What is past the bound: a reason to refuse the file, or left unread.
enum class PastBound { refuse, cut };

struct FileRead {
    FileRefusal refusal = FileRefusal::none;
    int error = 0;           // the system's error number when missing or failed
    std::uint64_t size = 0;  // the size the file declared when it was opened
    std::string bytes;
    bool cut = false;  // bytes follow what was read (PastBound::cut only)

    explicit operator bool() const { return refusal == FileRefusal::none; }
};

// A regular file opened for reading (links followed), or why it was not. Its type is looked
// at before the open and checked again on the open descriptor, so a file swapped between the
// two is refused too. The open never waits.
class RegularFile {
public:
    explicit RegularFile(const std::string& path);
    ~RegularFile();
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    explicit operator bool() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    std::uint64_t size() const { return size_; }
    FileRefusal refusal() const { return refusal_; }
    int error() const { return error_; }

private:
    int fd_ = -1;
    std::uint64_t size_ = 0;
    FileRefusal refusal_ = FileRefusal::none;
    int error_ = 0;
};

// At most `max_bytes` of a regular file, from its start. A file that declares more is refused
// before a byte is read (or, with PastBound::cut, read up to the bound); one that grows while
// it is read is never read past the bound either.
FileRead read_regular_file(const std::string& path, std::uint64_t max_bytes, PastBound past = PastBound::refuse);

// Reads from the descriptor into `out` (a std::string or a byte vector) to its end, or to one
// byte past `limit`, which tells that more follows. Returns 0 or the error number.
template <class Buffer>
int read_bounded(int fd, Buffer& out, std::uint64_t limit, std::uint64_t size_hint);

}  // namespace vebo
