// The system's error numbers as the text a failure carries.
#pragma once

#include <filesystem>
#include <string>

namespace vebo {

// The system's description of an error number, as "<description> (os error <n>)".
std::string os_error_text(int err);

// A failed write into the app's `folder` told to the user: what happened and what to do, in
// Portuguese and without the system's own text (which is English and names no remedy).
std::string storage_failure_text(int err, const std::filesystem::path& folder);

// What keeps a write into `folder` from succeeding now, read from its file system: ENOSPC when
// less than a megabyte is free for the user, EROFS when it is mounted read-only, EACCES when the
// user may not write there; 0 when nothing is seen.
int folder_write_problem(const std::filesystem::path& folder);

}  // namespace vebo
