#include "code/confine.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <vector>

#include "base/paths.hpp"
#include "base/text.hpp"

namespace vebo {

namespace {

bool is_symlink(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

}  // namespace

Result<std::string> confine(const std::string& root, const std::string& requested) {
    // Paths arrive as text; bytes that are not UTF-8 cannot have come from the page.
    if (requested.find('\0') != std::string::npos || !is_valid_utf8(requested)) return Err{kBadPath};
    const Err outside{kOutsidePrefix + requested};

    std::string candidate =
        normalize_lexically(!requested.empty() && requested[0] == '/' ? requested : root + "/" + requested);
    std::vector<std::string> missing;  // names below the deepest existing part, last first
    for (;;) {
        std::string resolved;
        int err = canonicalize(candidate, resolved);
        if (err == 0) {
            for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
                if (resolved.back() != '/') resolved += '/';
                resolved += *it;
            }
            if (!lies_under(resolved, root)) return outside;
            return resolved;
        }
        if (err != ENOENT) return Err{os_error_text(err)};
        // A dangling link could be made to point anywhere later: never write through it.
        if (is_symlink(candidate)) return outside;
        std::string parent = parent_of(candidate);
        if (candidate == "/" || parent.empty()) return outside;
        missing.push_back(candidate.substr(candidate.rfind('/') + 1));
        candidate = parent;
    }
}

}  // namespace vebo
