#include "code/roots.hpp"

#include <sys/stat.h>

#include <exception>
#include <fstream>
#include <sstream>

#include "base/paths.hpp"
#include "base/text.hpp"
#include "host/atomic_write.hpp"

namespace vebo {

namespace {

// Runs `fn` under the folders' lock, loading the list first when needed. An operation
// that throws part-way leaves the list in an unknown state, so the lock is marked broken.
template <class T, class F>
Result<T> with_folders(CodeState& state, const std::filesystem::path& file, F fn) {
    std::lock_guard lock(state.folders_mu);
    if (state.folders_broken) return Err{kFoldersBroken};
    try {
        if (!state.roots) state.roots = load_roots(file);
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

std::vector<std::string> load_roots(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return {};
    std::stringstream text;
    text << in.rdbuf();
    if (in.bad()) return {};
    std::string content = text.str();
    if (!is_valid_utf8(content)) return {};
    json parsed = json::parse(content, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_array()) return {};
    std::vector<std::string> roots;
    for (const auto& item : parsed) {
        if (!item.is_string()) return {};
        roots.push_back(item.get<std::string>());
    }
    std::erase_if(roots, [](const std::string& r) { return r.empty() || r[0] != '/' || !is_directory(r); });
    return roots;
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
        auto saved = save_roots(*file, roots);
        if (!saved) {
            // An approval that is not on disk would vanish at the next start while the
            // user was told it succeeded; keep memory and file in step instead.
            roots = std::move(before);
            return Err{"Não foi possível guardar as pastas do Vebo Code: " + saved.error()};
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
        return save_roots(*file, roots);
    });
}

std::string display_path(const std::string& path) { return utf8_lossy(path); }

}  // namespace vebo
