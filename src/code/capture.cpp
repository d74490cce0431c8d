/*
 * A detached thread drains the pipe into a bounded buffer, and finish reads that buffer under the
 * same mutex. Thread and Capture each hold the shared state, so either may go first. The
 * descriptor is closed by the reader when the pipe ends, or by start when no thread could be made.
 */
#include "code/capture.hpp"

#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <thread>

#include "base/text.hpp"

namespace vebo {

namespace {

void mark_done(Capture::Shared& s) {
    {
        std::lock_guard lock(s.mu);
        s.done = true;
    }
    s.cv.notify_all();
}

void read_pipe(int fd, std::shared_ptr<Capture::Shared> s) {
    char chunk[8192];
    for (;;) {
        ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        std::lock_guard lock(s->mu);
        s->kept.append(chunk, static_cast<std::size_t>(n));
        // Dropping from the front can split a character; finish turns the leftover bytes into
        // U+FFFD.
        if (s->kept.size() > kCaptureKeep) s->kept.erase(0, s->kept.size() - kCaptureKeep);
    }
    close(fd);
    mark_done(*s);
}

}  // namespace

Capture Capture::start(int fd) {
    Capture c;
    c.shared_ = std::make_shared<Shared>();
    if (fd < 0) {
        c.shared_->done = true;
        return c;
    }
    try {
        std::thread(read_pipe, fd, c.shared_).detach();
    } catch (const std::system_error&) {
        // No thread for the reader: the output is lost, the command still runs.
        close(fd);
        c.shared_->done = true;
    }
    return c;
}

std::string Capture::finish(std::chrono::milliseconds limit) const {
    std::unique_lock lock(shared_->mu);
    // The predicate also covers a reader that was done before this wait began.
    shared_->cv.wait_for(lock, limit, [&] { return shared_->done; });
    return utf8_lossy(shared_->kept);
}

}  // namespace vebo
