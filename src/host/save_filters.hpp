// The file types a save dialog offers, read from the page's `filters` option.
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

}  // namespace vebo
