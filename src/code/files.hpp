// The file operations behind the file commands, on paths already confined.
#pragma once

#include <cstdint>
#include <string>

#include "code/roots.hpp"
#include "host/result.hpp"

namespace vebo {

inline constexpr std::uint64_t kMaxReadBytes = 50ull * 1024 * 1024;

// [{"name", "is_dir"}, ...] in the order the system lists them; links are not followed.
Result<json> list_dir(const std::string& dir);
// The whole file, which must be valid UTF-8.
Result<std::string> read_text(const std::string& path);
// The whole regular file, at most kMaxReadBytes.
Result<Bytes> read_bytes(const std::string& path);
// Creates missing parent folders, then replaces the file's content in one step.
Result<Done> write_text(const std::string& path, const std::string& contents);

// The computer's name ($COMPUTERNAME, else $HOSTNAME, else a fixed name) and platform.
json computer_info();

}  // namespace vebo
