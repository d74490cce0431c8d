// The page's last theme choice, kept in the application-data folder so that the next start
// paints the window in the page's background colour before the page has loaded.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "host/result.hpp"

namespace vebo {

// The page's background colour in each theme (its palette's `--background`).
inline constexpr const char* kLightBackground = "#fcfcfb";
inline constexpr const char* kDarkBackground = "#080d14";

// "light" or "dark"; nothing when the page follows the desktop or never chose.
std::optional<std::string> read_theme_choice(const std::filesystem::path& data_dir);
inline constexpr const char* kThemeNotKept = "Não foi possível guardar o tema neste computador: ";

// Keeps "light" or "dark", or forgets the choice; the failure says why and what to do.
Result<Done> keep_theme_choice(const std::filesystem::path& data_dir, const std::optional<std::string>& choice);

}  // namespace vebo
