/*
 * Finds a browser by listing possible paths in order of preference and taking the first that is a
 * regular file. The search settings are passed in as a value, so the same functions work on the
 * real environment or on made-up folders. Nothing is started, and a file's execute permission is
 * not checked here.
 */
#include "pagina/browser_find.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "base/paths.hpp"
#include "base/text.hpp"

namespace vebo {

namespace {

std::optional<std::string> env_text(const char* name) {
    const char* v = std::getenv(name);
    // Text that is not valid UTF-8 is treated like an unset variable.
    if (!v || !is_valid_utf8(v)) return std::nullopt;
    return std::string(v);
}

// Names of Playwright's cached Chromium builds, in descending byte order.
std::vector<std::string> playwright_builds(const std::string& cache) {
    std::vector<std::string> names;
    std::error_code ec;
    std::filesystem::directory_iterator it(cache, ec), end;
    // A missing or unreadable cache sets the error code, so the loop ends and the names found so
    // far are returned.
    for (; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.rfind("chromium", 0) == 0 && is_valid_utf8(name)) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    std::reverse(names.begin(), names.end());
    return names;
}

}  // namespace

BrowserSearch search_from_environment() {
    return BrowserSearch{env_text("VEBO_BROWSER"), env_text("PATH"), env_text("HOME")};
}

std::vector<std::string> browser_candidates(const BrowserSearch& search) {
    std::vector<std::string> out;
    if (search.vebo_browser) out.push_back(*search.vebo_browser);
    if (search.path) {
        // The name is the outer loop, so chromium in the last folder still comes before
        // google-chrome in the first.
        for (const char* name : {"chromium", "google-chrome", "chromium-browser", "microsoft-edge", "brave-browser"}) {
            std::string_view list = *search.path;
            for (std::size_t i = 0; i <= list.size();) {
                std::size_t end = std::min(list.find(':', i), list.size());
                std::string_view dir = list.substr(i, end - i);
                // Empty entries are skipped: "/usr/bin::/opt" gives only /usr/bin and /opt.
                if (!dir.empty()) out.push_back(std::string(dir) + "/" + name);
                i = end + 1;
            }
        }
    }
    if (search.home) {
        std::string cache = *search.home + "/.cache/ms-playwright";
        for (const auto& build : playwright_builds(cache)) {
            for (const char* exe : {"chrome-headless-shell-linux64/chrome-headless-shell", "chrome-linux/headless_shell",
                                    "chrome-linux64/chrome", "chrome-linux/chrome"}) {
                out.push_back(cache + "/" + build + "/" + exe);
            }
        }
    }
    return out;
}

std::optional<std::string> find_browser(const BrowserSearch& search) {
    for (const auto& candidate : browser_candidates(search)) {
        if (is_regular_file(candidate)) return candidate;
    }
    return std::nullopt;
}

}  // namespace vebo
