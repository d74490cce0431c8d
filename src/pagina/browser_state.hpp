// State of the headless page browser: running browsers by id.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace vebo {

struct Vivo;

// The lock guards the map only; each browser has its own lock for writes to its pipe,
// so one browser that stops reading holds up nobody else. `broken` is set when an
// operation failed part-way while holding the lock.
struct BrowserState {
    std::mutex mu;
    bool broken = false;
    std::unordered_map<std::string, std::shared_ptr<Vivo>> open;
};

}  // namespace vebo
