// What the page may reach through the plugins: the files it may write (anything inside
// the downloads folder, and the files the user picked in the save dialog) and the URLs it
// may open.
#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "host/result.hpp"

namespace vebo {

// The write scope of the file-system plugin. Picked files stay allowed for the life of
// the process. The save dialog adds on the main thread while writes check on the pool.
class WriteScope {
public:
    explicit WriteScope(const std::filesystem::path& downloads);

    void allow_picked(const std::string& path);
    // The canonical target when `path` may be written: all of `..` and every symbolic
    // link resolved, so neither can lead out of the scope. Otherwise the refusal.
    Result<std::filesystem::path> resolve(const std::string& path) const;

private:
    std::filesystem::path downloads_;
    mutable std::mutex mu_;
    std::set<std::filesystem::path> picked_;
};

// Writes `data` to `path` when the scope allows it, replacing the file. The final
// component is opened without following a link, so a link planted after the check does
// not redirect the write.
Result<Done> write_in_scope(const WriteScope& scope, const std::string& path, const std::vector<std::uint8_t>& data);

// Whether `url` matches one of the opener's patterns ("https://*"); the scheme is
// compared without regard to case.
bool opener_allows(const std::vector<std::string>& patterns, const std::string& url);

}  // namespace vebo
