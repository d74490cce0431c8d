// Paths as byte strings: comparison by components, lexical clean-up and the system's
// own resolution, with the error number kept for callers that tell failures apart.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vebo {

// "/" for an absolute path, "." for a leading "./", then every other component;
// repeated separators, a trailing one and inner "." do not count; ".." is kept as is.
std::vector<std::string_view> path_components(std::string_view path);
bool same_path(std::string_view a, std::string_view b);
// True when `folder`'s components lead `path`'s: /a/b lies under /a/b and /a, not /a/bc.
bool lies_under(std::string_view path, std::string_view folder);

// Rebuilds a path from its components: "." dropped, each ".." removing the component
// before it (never above "/"). No link is followed.
std::string normalize_lexically(std::string_view path);

// The system's resolution of every link, "." and ".."; the thing must exist.
// Returns 0 and sets `out`, or returns the error number.
int canonicalize(const std::string& path, std::string& out);

bool is_directory(const std::string& path);     // links followed
bool is_regular_file(const std::string& path);  // links followed

// Makes the folder and every missing one above it (permissions left to the umask).
// Returns 0 or the error number.
int make_dirs(const std::string& path);

// Everything before the last component ("" when there is none, "/" for "/x").
std::string parent_of(std::string_view path);

}  // namespace vebo
