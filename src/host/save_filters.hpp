// What a save dialog takes from the page's options: the file types it offers, read from the
// `filters` option, and the folder it starts in.
#pragma once

#include <string>
#include <vector>

#include "host/result.hpp"

namespace vebo {

struct SaveFilter {
    std::string name;
    // Shell patterns, one per extension: "*.json".
    std::vector<std::string> patterns;
};

// `filters` is a list of {"name": "JSON", "extensions": ["json"]}. Entries not of that shape and
// empty extensions are left out; a filter left without extensions is dropped, and one without a
// name is named by its patterns.
std::vector<SaveFilter> save_filters(const json& filters);

// The save dialog's title when the page names nothing, rather than the program's name.
inline constexpr const char* kSaveFileTitle = "Guardar ficheiro";

// The folder a dialog given a bare file name starts in: `user_folder` (the desktop's documents or
// downloads folder, null when the desktop names none) when it exists, else `home`. Never the
// program's working folder, which is no place the user chose.
std::string save_start_folder(const char* user_folder, const std::string& home);

}  // namespace vebo
