// Approved project folders: the list kept in CodeState and in code-roots.json, the
// approval check every file and shell command starts with, and the picker's approval.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "code/code_state.hpp"
#include "host/app.hpp"

namespace vebo {

inline constexpr const char* kNoAccess =
    "O Vebo Code não tem acesso a esta pasta. Escolhe-a no seletor de pastas para a autorizar.";
inline constexpr const char* kFoldersBroken = "Estado do Vebo Code corrompido.";
inline constexpr std::size_t kMaxRoots = 200;
// Far more than 200 paths take; past it, the file is damaged and only its start is read.
inline constexpr std::uint64_t kMaxRootsFileBytes = 1024 * 1024;
inline constexpr const char* kRootsNotSaved = "Não foi possível guardar as pastas do Vebo Code: ";
inline constexpr const char* kRootsDamaged =
    "O ficheiro das pastas autorizadas do Vebo Code estava danificado. As pastas que se conseguiram ler "
    "continuam autorizadas; o ficheiro danificado foi guardado em ";

struct StoredRoots {
    std::vector<std::string> roots;
    // The file is there but is not a list as this program writes it (cut short, unreadable,
    // not UTF-8, not JSON, or JSON of another shape): it must not be written over.
    bool damaged = false;
};

Result<std::filesystem::path> roots_file(App& app);
// The stored folders that are absolute and still name a directory; never fails. From a
// damaged file only the whole paths at the start of a cut-short array are taken.
StoredRoots load_roots(const std::filesystem::path& file);
// The file's text: a pretty-printed JSON array; nothing when a path is not UTF-8.
std::optional<std::string> roots_text(const std::vector<std::string>& roots);
// Writes the list (file 0600 in a folder 0700), replacing the file whole.
Result<Done> save_roots(const std::filesystem::path& file, const std::vector<std::string>& roots);

// The canonical folder when `root` is, or lies inside, an approved folder.
Result<std::string> approved(App& app, CodeState& state, const std::string& root);
// Approves a canonical folder: moved to the end of the list, the list cut to 200 and
// saved. A failed save undoes the approval and is reported.
//
// A damaged file found at the first load is first kept beside it, as
// "code-roots.json.damaged-<UTC time>", then replaced by the folders that could be read; no
// save goes ahead while that copy cannot be made.
Result<Done> with_roots(App& app, CodeState& state, const std::string& folder);
// Removes the entries equal to `root` (canonicalised when it still exists) and saves.
Result<Done> forget_root(App& app, CodeState& state, const std::string& root);

// The notice about a damaged file, once (later calls answer null); loads the list first.
Result<json> take_roots_notice(App& app, CodeState& state);

// A path as text: its bytes read as UTF-8, invalid sequences replaced.
std::string display_path(const std::string& path);

}  // namespace vebo
