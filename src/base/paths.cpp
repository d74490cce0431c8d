/*
 * Splits paths into components and builds comparison and lexical clean-up on that split, without
 * touching the disk; the remaining functions ask the file system. The components are views into
 * the caller's string, which must outlive them. Failures come back as error numbers, or as plain
 * false from the two type checks.
 */
#include "base/paths.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

namespace vebo {

std::vector<std::string_view> path_components(std::string_view path) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    if (!path.empty() && path[0] == '/') {
        out.push_back("/");
    } else if (path == "." || path.substr(0, 2) == "./") {
        out.push_back(".");
        i = 1;
    }
    while (i < path.size()) {
        std::size_t end = path.find('/', i);
        if (end == std::string_view::npos) end = path.size();
        std::string_view part = path.substr(i, end - i);
        // Empty parts come from repeated, leading or trailing separators: "/a//b/./c/" gives "/",
        // "a", "b", "c".
        if (!part.empty() && part != ".") out.push_back(part);
        i = end + 1;
    }
    return out;
}

bool same_path(std::string_view a, std::string_view b) { return path_components(a) == path_components(b); }

// The comparison is purely textual: ".." is not resolved, so /a/../b counts as under /a. An empty
// folder has no components and leads every path.
bool lies_under(std::string_view path, std::string_view folder) {
    auto p = path_components(path);
    auto f = path_components(folder);
    if (f.size() > p.size()) return false;
    for (std::size_t i = 0; i < f.size(); ++i) {
        if (f[i] != p[i]) return false;
    }
    return true;
}

std::string normalize_lexically(std::string_view path) {
    bool absolute = !path.empty() && path[0] == '/';
    std::vector<std::string_view> kept;
    for (auto part : path_components(path)) {
        if (part == "/" || part == ".") continue;
        if (part == "..") {
            // With nothing left to remove, ".." is dropped even in a relative path: "a/../../b"
            // becomes "b". A relative path that cancels out gives "".
            if (!kept.empty()) kept.pop_back();
            continue;
        }
        kept.push_back(part);
    }
    std::string out = absolute ? "/" : "";
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (i > 0) out += '/';
        out.append(kept[i]);
    }
    return out;
}

int canonicalize(const std::string& path, std::string& out) {
    // With a null buffer realpath allocates the result, which free must release. `out` is
    // untouched on failure.
    std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr), &std::free);
    if (!resolved) return errno;
    out = resolved.get();
    return 0;
}

bool is_directory(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool is_regular_file(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

int make_dirs(const std::string& path) {
    if (path.empty()) return 0;
    auto attempt = [&] {
        if (mkdir(path.c_str(), 0777) == 0) return 0;
        int err = errno;
        // An existing folder is a success, including one that another process made meanwhile; an
        // existing file is not.
        return err == EEXIST && is_directory(path) ? 0 : err;
    };
    int err = attempt();
    // Only a missing parent leads upwards. For /a/b/c with just /a present, the call makes /a/b,
    // then tries again.
    if (err != ENOENT) return err;
    std::string parent = parent_of(path);
    if (parent.empty() || parent == path) return err;
    if (int parent_err = make_dirs(parent)) return parent_err;
    return attempt();
}

std::string parent_of(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return "";
    if (slash == 0) return path.size() > 1 ? "/" : "";
    return std::string(path.substr(0, slash));
}

}  // namespace vebo
