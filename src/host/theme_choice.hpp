// The page's last theme choice, kept in the application-data folder so that the next start
// paints the window in the page's background colour before the page has loaded.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "host/result.hpp"

namespace vebo {

// The page's background colour in each theme (its palette's `--background`).
inline constexpr const char* kLightBackground = "#fcfcfb";
inline constexpr const char* kDarkBackground = "#080d14";

// The file holds a theme's name and a newline; anything larger is not a choice of ours.
inline constexpr std::uint64_t kMaxThemeFileBytes = 64;
inline constexpr const char* kThemeSetAside = "O ficheiro do tema não era um tema e foi guardado à parte em ";

// "light" or "dark"; nothing when the page follows the desktop or never chose. A device, a
// named pipe or a file over kMaxThemeFileBytes in the file's place is moved aside, unopened
// (a folder is left where it is: it may hold anything).
std::optional<std::string> read_theme_choice(const std::filesystem::path& data_dir);
inline constexpr const char* kThemeNotKept = "Não foi possível guardar o tema neste computador: ";

// Keeps "light" or "dark", or forgets the choice; the failure says why and what to do.
Result<Done> keep_theme_choice(const std::filesystem::path& data_dir, const std::optional<std::string>& choice);

}  // namespace vebo
