// Where a Chromium-family browser is looked for on this computer.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vebo {

inline constexpr const char* kNoBrowser =
    "não encontrei um browser da família do Chrome (Chrome, Edge, Brave ou Chromium) neste computador. "
    "Verifica de outra maneira: `node --check` aos scripts e um servidor local com curl.";

struct BrowserSearch {
    std::optional<std::string> vebo_browser;  // $VEBO_BROWSER
    std::optional<std::string> path;          // $PATH
    std::optional<std::string> home;          // $HOME
};

// The search as the environment sets it up.
BrowserSearch search_from_environment();

// Every place to try, in order: $VEBO_BROWSER; the known browser names in each folder
// of $PATH; the Chromium builds of Playwright's cache in ~/.cache/ms-playwright, newest
// name first.
std::vector<std::string> browser_candidates(const BrowserSearch& search);

// The first candidate that is a regular file (links followed).
std::optional<std::string> find_browser(const BrowserSearch& search);

}  // namespace vebo
