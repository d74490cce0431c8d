/*
 * Turns the page's loosely typed dialog options into checked values, skipping what has the wrong
 * type instead of failing.
 */
#include "host/save_filters.hpp"

#include <filesystem>

namespace vebo {

std::vector<SaveFilter> save_filters(const json& filters) {
    std::vector<SaveFilter> out;
    if (!filters.is_array()) return out;
    for (const auto& entry : filters) {
        if (!entry.is_object()) continue;
        auto extensions = entry.find("extensions");
        if (extensions == entry.end() || !extensions->is_array()) continue;
        SaveFilter filter;
        for (const auto& extension : *extensions) {
            if (extension.is_string() && !extension.get<std::string>().empty()) {
                filter.patterns.push_back("*." + extension.get<std::string>());
            }
        }
        if (filter.patterns.empty()) continue;
        auto name = entry.find("name");
        if (name != entry.end() && name->is_string()) filter.name = name->get<std::string>();
        // A missing, empty or non-string name ends up here: extensions "jpg" and "png" give the
        // name "*.jpg, *.png".
        if (filter.name.empty()) {
            for (const auto& pattern : filter.patterns) filter.name += (filter.name.empty() ? "" : ", ") + pattern;
        }
        out.push_back(std::move(filter));
    }
    return out;
}

std::string save_start_folder(const char* user_folder, const std::string& home) {
    std::error_code error;
    // The error_code form does not throw, so a folder that cannot be looked at counts as absent
    // and `home` is used.
    if (user_folder && *user_folder && std::filesystem::is_directory(user_folder, error)) return user_folder;
    return home;
}

}  // namespace vebo
