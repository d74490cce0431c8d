// Splitting a text at every separator, empty pieces kept: "a..b" at '.' is "a", "", "b".
#pragma once

#include <string>
#include <vector>

namespace vebo {

inline std::vector<std::string> split(const std::string& text, char sep) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (;;) {
        auto at = text.find(sep, from);
        parts.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) return parts;
        from = at + 1;
    }
}

}  // namespace vebo
