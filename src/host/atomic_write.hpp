// Replacing a file's content all at once: the new bytes go to a fresh file beside it,
// flushed to the disk and then renamed over the old one, so a failed write never leaves a
// file cut short, and a crash leaves either the old content or the new.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace vebo {

// The same replacement for content that arrives in pieces: a fresh file beside `path` takes
// each piece, and `commit` flushes it and renames it over `path`. Dropped without a commit (or
// after any failure) the fresh file is removed and `path` is left as it was.
class FileReplacement {
public:
    explicit FileReplacement(std::string path, mode_t new_mode = 0666, std::optional<mode_t> fixed_mode = std::nullopt);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // 0, or the error number of the first failure (opening included); nothing is written after one.
    int error() const { return err_; }
    // The fresh file while it is being written; empty once renamed or removed.
    const std::string& temp_path() const { return temp_; }
    int write(std::string_view data);
    // Flushes, closes and renames; 0 or the error number (see write_atomically).
    int commit();

private:
    void abandon();

    std::string path_;
    std::string temp_;
    int fd_ = -1;
    int err_ = 0;
};

// Writes `data` to `path`. The file keeps its own permissions when it exists, else gets
// `new_mode` (less the umask); `fixed_mode`, when given, is set whatever the case.
// Returns 0 or the error number; on failure the old file is untouched (a failure to sync
// the folder afterwards is reported too, though the new content is then in place).
int write_atomically(const std::string& path, std::string_view data, mode_t new_mode = 0666,
                     std::optional<mode_t> fixed_mode = std::nullopt);

// Flushes a folder's entries (a rename or a new name in it) to the disk; 0 or the error number.
int sync_folder(const std::string& folder);

}  // namespace vebo
