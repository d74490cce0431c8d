/*
 * Decides which files may be written and which URLs opened. A path is made canonical first and
 * then compared, as whole components, with the downloads folder and the picked files, which are
 * stored in the same canonical form. write_in_scope writes to the path that resolve returns, not
 * to the one it was given. The downloads folder is fixed at construction and read without the
 * lock; the picked set changes later and needs it.
 */
#include "host/scopes.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "host/atomic_write.hpp"

namespace vebo {

namespace fs = std::filesystem;

namespace {

fs::path canonical_target(const fs::path& path, std::error_code& ec) {
    // The existing part is resolved on disk (links included), the rest lexically.
    return fs::weakly_canonical(path, ec);
}

// Compares component by component, not as text: for parent /d/down, /d/down/a is inside, while
// /d/down2/a and /d/down itself are not.
bool strictly_inside(const fs::path& child, const fs::path& parent) {
    auto c = child.begin();
    for (auto p = parent.begin(); p != parent.end(); ++p, ++c) {
        if (p->empty()) continue;  // a trailing separator
        if (c == child.end() || *c != *p) return false;
    }
    // A trailing separator yields an empty last component, so "/d/down/" is still the folder
    // itself and not something inside it.
    return c != child.end() && !c->empty();
}

Err forbidden(const std::string& path) { return Err{"forbidden path: " + path}; }

// The pattern must cover the whole text. A star stands for any run of characters, slashes and the
// empty run included; other characters match themselves, case included.
bool glob_match(const char* pattern, const char* text) {
    if (*pattern == '\0') return *text == '\0';
    if (*pattern == '*') {
        for (const char* t = text;; ++t) {
            if (glob_match(pattern + 1, t)) return true;
            if (*t == '\0') return false;
        }
    }
    return *text != '\0' && *pattern == *text && glob_match(pattern + 1, text + 1);
}

}  // namespace

WriteScope::WriteScope(const fs::path& downloads) {
    std::error_code ec;
    downloads_ = canonical_target(downloads, ec);
    if (ec) downloads_ = downloads.lexically_normal();
}

void WriteScope::allow_picked(const std::string& path) {
    std::error_code ec;
    auto target = canonical_target(path, ec);
    // A relative path would depend on the working folder, so it is ignored and later writes to it
    // stay refused.
    if (ec || !fs::path(path).is_absolute()) return;
    std::lock_guard lock(mu_);
    picked_.insert(target);
}

Result<fs::path> WriteScope::resolve(const std::string& path) const {
    if (path.empty() || !fs::path(path).is_absolute()) return forbidden(path);
    std::error_code ec;
    auto target = canonical_target(path, ec);
    if (ec) return forbidden(path);
    // The empty test matters: an empty parent has no components to differ, so strictly_inside
    // would accept every non-empty path.
    if (!downloads_.empty() && strictly_inside(target, downloads_)) return target;
    std::lock_guard lock(mu_);
    if (picked_.count(target)) return target;
    return forbidden(path);
}

Result<Done> write_in_scope(const WriteScope& scope, const std::string& path, const std::vector<std::uint8_t>& data) {
    auto target = scope.resolve(path);
    if (!target) return Err{target.error()};
    // A link left in the way (its target missing) is refused, never followed or replaced.
    std::error_code ec;
    // A target that does not exist yet is no link, so a new file passes and `ec` needs no look.
    if (fs::is_symlink(fs::symlink_status(*target, ec))) {
        return Err{"failed to open file at path: " + path + " with error: " + std::strerror(ELOOP)};
    }
    // Replaced whole or not at all: a full disk must not leave the user's file cut short.
    std::string_view bytes(reinterpret_cast<const char*>(data.data()), data.size());
    if (int err = write_atomically(target->string(), bytes, 0644)) {
        return Err{"failed to write file at path: " + path + " with error: " + std::strerror(err)};
    }
    return Done{};
}

bool opener_allows(const std::vector<std::string>& patterns, const std::string& url) {
    auto colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return false;
    std::string normalised = url;
    std::transform(normalised.begin(), normalised.begin() + static_cast<std::ptrdiff_t>(colon), normalised.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return std::any_of(patterns.begin(), patterns.end(),
                       [&](const std::string& p) { return glob_match(p.c_str(), normalised.c_str()); });
}

}  // namespace vebo
