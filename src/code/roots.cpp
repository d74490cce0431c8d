#include "code/roots.hpp"

#include <sys/stat.h>

#include <cstdio>
#include <exception>
#include <utility>

#include "base/paths.hpp"
#include "base/text.hpp"
#include "host/atomic_write.hpp"
#include "host/os_error.hpp"
#include "host/regular_file.hpp"
#include "host/set_aside.hpp"

namespace vebo {

namespace {

void keep_usable(std::vector<std::string>& roots) {
    std::erase_if(roots, [](const std::string& r) { return r.empty() || r[0] != '/' || !is_directory(r); });
}

// The paths a damaged file still holds: the whole strings at the start of its array, up to
// the first thing that is not one. A string cut short is never taken (it would name a folder
// above the one approved).
std::vector<std::string> readable_paths(std::string_view text) {
    std::vector<std::string> paths;
    std::size_t i = 0;
    auto skip_space = [&] {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\n' || text[i] == '\r' || text[i] == '\t')) ++i;
    };
    skip_space();
    if (i >= text.size() || text[i] != '[') return paths;
    ++i;
    for (;;) {
        skip_space();
        if (i >= text.size() || text[i] != '"') return paths;
        std::size_t end = i + 1;
        while (end < text.size() && text[end] != '"') end += text[end] == '\\' ? 2 : 1;
        if (end >= text.size()) return paths;
        json item = json::parse(text.substr(i, end + 1 - i), nullptr, false);
        if (!item.is_string()) return paths;
        paths.push_back(item.get<std::string>());
        i = end + 1;
        skip_space();
        if (i >= text.size() || text[i] != ',') return paths;
        ++i;
    }
}

// Puts a damaged file aside, then writes what could be read from it in its place and leaves
// the user a notice. Until the copy is made, nothing may be written over the damaged file.
Result<Done> set_damaged_aside(CodeState& state, const std::filesystem::path& file) {
    auto copy = keep_aside(file, Aside::second_name);
    if (!copy) return Err{"o ficheiro danificado não pôde ser guardado à parte: " + copy.error()};
    state.roots_file_damaged = false;
    state.roots_notice = std::string(kRootsDamaged) + display_path(copy->string());
    std::fprintf(stderr, "%s\n", state.roots_notice->c_str());
    if (auto saved = save_roots(file, *state.roots); !saved) {
        std::fprintf(stderr, "%s%s\n", kRootsNotSaved, saved.error().c_str());
    }
    return Done{};
}

// Saves the list, first putting a damaged file aside when that is still to be done.
Result<Done> save_folders(CodeState& state, const std::filesystem::path& file) {
    if (state.roots_file_damaged) {
        if (auto aside = set_damaged_aside(state, file); !aside) return aside;
    }
    return save_roots(file, *state.roots);
}

// Runs `fn` under the folders' lock, loading the list first when needed. An operation
// that throws part-way leaves the list in an unknown state, so the lock is marked broken.
template <class T, class F>
Result<T> with_folders(CodeState& state, const std::filesystem::path& file, F fn) {
    std::lock_guard lock(state.folders_mu);
    if (state.folders_broken) return Err{kFoldersBroken};
    try {
        if (!state.roots) {
            auto stored = load_roots(file);
            state.roots = std::move(stored.roots);
            state.roots_file_damaged = stored.damaged;
            if (stored.damaged) (void)set_damaged_aside(state, file);
        }
        return fn(*state.roots);
    } catch (...) {
        state.folders_broken = true;
        return Err{kFoldersBroken};
    }
}

bool remove_equal(std::vector<std::string>& roots, const std::string& folder) {
    auto before = roots.size();
    std::erase_if(roots, [&](const std::string& r) { return same_path(r, folder); });
    return roots.size() != before;
}

}  // namespace

Result<std::filesystem::path> roots_file(App& app) {
    auto dir = app.data_dir();
    if (!dir) return Err{dir.error()};
    return *dir / "code-roots.json";
}

StoredRoots load_roots(const std::filesystem::path& file) {
    FileRead read = read_regular_file(file.string(), kMaxRootsFileBytes, PastBound::cut);
    if (read.refusal == FileRefusal::missing) {
        std::error_code ec;
        // Something is there all the same (a dangling link): kept aside, as damaged.
        return {{}, std::filesystem::symlink_status(file, ec).type() != std::filesystem::file_type::not_found};
    }
    // A device, a pipe, a folder or a file that cannot be read is as good as damaged: never
    // opened for reading (a device) and never written over.
    if (!read) return {{}, true};
    const std::string& content = read.bytes;
    // A file cut at the bound reads as one cut short by a write: its first whole paths count.
    json parsed = !read.cut && is_valid_utf8(content) ? json::parse(content, nullptr, false)
                                                       : json(json::value_t::discarded);
    if (parsed.is_discarded()) {
        StoredRoots damaged{readable_paths(content), true};
        keep_usable(damaged.roots);
        return damaged;
    }
    // Whole JSON of another shape is not something a cut-short write leaves: nothing in it counts.
    if (!parsed.is_array()) return {{}, true};
    StoredRoots stored;
    for (const auto& item : parsed) {
        if (!item.is_string()) return {{}, true};
        stored.roots.push_back(item.get<std::string>());
    }
    keep_usable(stored.roots);
    return stored;
}

std::optional<std::string> roots_text(const std::vector<std::string>& roots) {
    for (const auto& r : roots) {
        if (!is_valid_utf8(r)) return std::nullopt;
    }
    return json(roots).dump(2);
}

Result<Done> save_roots(const std::filesystem::path& file, const std::vector<std::string>& roots) {
    std::string parent = file.parent_path().string();
    if (!parent.empty()) {
        if (int err = make_dirs(parent)) return Err{os_error_text(err)};
        (void)chmod(parent.c_str(), 0700);
    }
    auto text = roots_text(roots);
    if (!text) return Err{"path contains invalid UTF-8 characters"};
    if (int err = write_atomically(file.string(), *text, 0600, 0600)) return Err{os_error_text(err)};
    return Done{};
}

Result<std::string> approved(App& app, CodeState& state, const std::string& root) {
    auto file = roots_file(app);
    if (!file) return Err{file.error()};
    return with_folders<std::string>(state, *file, [&](const std::vector<std::string>& roots) -> Result<std::string> {
        std::string canonical;
        if (root.empty() || canonicalize(root, canonical) != 0 || !is_directory(canonical)) return Err{kNoAccess};
        for (const auto& folder : roots) {
            if (lies_under(canonical, folder)) return canonical;
        }
        return Err{kNoAccess};
    });
}

Result<Done> with_roots(App& app, CodeState& state, const std::string& folder) {
    auto file = roots_file(app);
    if (!file) return Err{file.error()};
    return with_folders<Done>(state, *file, [&](std::vector<std::string>& roots) -> Result<Done> {
        std::vector<std::string> before = roots;
        remove_equal(roots, folder);
        roots.push_back(folder);
        if (roots.size() > kMaxRoots) roots.erase(roots.begin(), roots.end() - kMaxRoots);
        auto saved = save_folders(state, *file);
        if (!saved) {
            // An approval that is not on disk would vanish at the next start while the
            // user was told it succeeded; keep memory and file in step instead.
            roots = std::move(before);
            return Err{kRootsNotSaved + saved.error()};
        }
        return Done{};
    });
}

Result<Done> forget_root(App& app, CodeState& state, const std::string& root) {
    std::string target;
    if (canonicalize(root, target) != 0) target = root;
    auto file = roots_file(app);
    if (!file) return Err{file.error()};
    return with_folders<Done>(state, *file, [&](std::vector<std::string>& roots) -> Result<Done> {
        if (!remove_equal(roots, target)) return Done{};
        return save_folders(state, *file);
    });
}

Result<json> take_roots_notice(App& app, CodeState& state) {
    auto file = roots_file(app);
    if (!file) return Err{file.error()};
    return with_folders<json>(state, *file, [&](const std::vector<std::string>&) -> Result<json> {
        auto notice = std::exchange(state.roots_notice, std::nullopt);
        return notice ? json(*notice) : json(nullptr);
    });
}

std::string display_path(const std::string& path) { return utf8_lossy(path); }

}  // namespace vebo
