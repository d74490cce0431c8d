// Bytes the native side fetched for the main page, held under a random name until the page asks
// for them once through the app's own scheme (`vebochat://localhost/__held/<name>`): a large body
// then reaches the page as one response of the engine's own, never as text through the bridge.
// A name is unguessable and served once; what the page never asks for goes after a short time,
// and the bytes held in all have a ceiling (the oldest go first past it).
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace vebo {

inline constexpr std::string_view kHeldPathPrefix = "/__held/";

struct HeldLimits {
    std::chrono::milliseconds lifetime = std::chrono::seconds(60);
    std::size_t max_total_bytes = 256u << 20;
};

class HeldBytes {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    explicit HeldBytes(HeldLimits limits = {}, Clock clock = std::chrono::steady_clock::now)
        : limits_(limits), clock_(std::move(clock)) {}

    // Holds `body` for `owner` (the transfer that fetched it); answers its name.
    std::string hold(const std::string& owner, std::string body);
    // The bytes named `name`, taken: a second ask finds nothing.
    std::optional<std::string> take(std::string_view name);
    // Drops whatever `owner` holds (the page stopped waiting for it).
    void drop(const std::string& owner);
    // Drops what has been held too long; the host calls it now and then.
    void sweep();
    std::size_t total_bytes();

private:
    struct Entry {
        std::string name;
        std::string owner;
        std::string body;
        std::chrono::steady_clock::time_point until;
    };
    void sweep_locked();

    HeldLimits limits_;
    Clock clock_;
    std::mutex mu_;
    std::list<Entry> entries_;  // oldest first
    std::size_t total_ = 0;
};

}  // namespace vebo
