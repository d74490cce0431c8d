// Keeping a damaged file of the app's own beside it, under a name no earlier copy has, so
// that what it held is never lost and the app can start afresh.
#pragma once

#include <filesystem>

#include "host/result.hpp"

namespace vebo {

enum class Aside {
    // A second name for the same thing; the file stays in place until its owner writes the
    // sound content over it (moved instead where no second name can be made, as for a folder).
    second_name,
    // Renamed: nothing is left under the file's own name.
    move,
};

// "<file>.damaged-<UTC time>" (with "-2", "-3"… when taken); the copy's path or the system's
// error. Nothing is opened: a device or a named pipe is kept aside as safely as a file.
Result<std::filesystem::path> keep_aside(const std::filesystem::path& file, Aside how);

}  // namespace vebo
