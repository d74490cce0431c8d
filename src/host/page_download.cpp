/*
 * Decides by its address whether a download may start, and turns a suggested name into a single
 * plain file name.
 */
#include "host/page_download.hpp"

#include <algorithm>
#include <cctype>

#include "host/capability.hpp"

namespace vebo {

namespace {

// Only the address is lowered, so `scheme` must be given in lower case; "BLOB:" then matches
// "blob:".
bool starts_with_scheme(std::string_view uri, std::string_view scheme) {
    return uri.size() >= scheme.size() &&
           std::equal(scheme.begin(), scheme.end(), uri.begin(),
                      [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

}  // namespace

bool is_own_page_download(std::string_view uri) {
    if (starts_with_scheme(uri, "data:")) return true;
    if (!starts_with_scheme(uri, "blob:")) return false;
    // Drops the five characters of "blob:", leaving the inner address for the origin check.
    return is_app_origin(std::string(uri.substr(5)));
}

std::string save_name_for(std::string_view suggested) {
    std::string name(suggested);
    // Neither a folder nor a line break or other control character in the user's folder.
    std::replace_if(
        name.begin(), name.end(), [](char ch) { return ch == '/' || static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f; },
        '-');
    if (name.empty() || name == "." || name == "..") return "ficheiro";
    return name;
}

}  // namespace vebo
