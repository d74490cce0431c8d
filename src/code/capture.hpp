// Collects what a child writes to one pipe, on a reader thread of its own, keeping only
// the most recent bytes so that memory stays bounded however much it prints.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>

namespace vebo {

inline constexpr std::size_t kCaptureKeep = 262144;

class Capture {
public:
    // Takes ownership of `fd` (the read end); -1 gives an empty capture that is done.
    static Capture start(int fd);
    // Waits up to `limit` for the pipe to end, then gives what was kept, as UTF-8 text
    // with invalid sequences replaced. A reader still blocked (another process holds the
    // pipe open) goes on alone; what it reads later is lost.
    std::string finish(std::chrono::milliseconds limit) const;

    struct Shared {
        std::mutex mu;
        std::condition_variable cv;
        std::string kept;
        bool done = false;
    };

private:
    std::shared_ptr<Shared> shared_;
};

}  // namespace vebo
