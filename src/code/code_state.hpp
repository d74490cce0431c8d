// State of the code workspace: approved project folders and running commands. Each
// member has its own lock; the two are never held together.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace vebo {

// Set once to stop a run; shared by the runner and every canceller of its id.
using CancelFlag = std::shared_ptr<std::atomic<bool>>;

struct CodeState {
    // Approved folders, least recently approved first; absent until first loaded from
    // code-roots.json. `folders_broken` is set when an operation failed part-way while
    // holding the lock, and refuses every later one.
    std::mutex folders_mu;
    bool folders_broken = false;
    std::optional<std::vector<std::string>> roots;
    // The file on disk was found damaged and no copy of it is kept yet.
    bool roots_file_damaged = false;
    // What the user is to be told about a damaged file, until the page has asked for it.
    std::optional<std::string> roots_notice;

    // Running commands by run id, for cancellation.
    std::mutex runs_mu;
    std::unordered_map<std::string, CancelFlag> runs;
};

}  // namespace vebo
