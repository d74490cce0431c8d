// Bytes the native side fetched for the main page, held under a random name until the page asks
// for them once through the app's own scheme (`vebochat://localhost/__held/<name>`): a large body
// then reaches the page as one response of the engine's own, never as text through the bridge.
// A name is unguessable and served once; what the page never asks for goes after a short time,
// and the bytes held in all have a ceiling (the oldest go first past it). Transfers still running
// reserve their room under the same ceiling as their bytes arrive, so that the ceiling bounds
// what is held and what is on its way together. One body may be held under several names (one
// fetch answering several requests); each name counts it.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <list>
#include <memory>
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

    using Body = std::shared_ptr<const std::string>;

    // Room for `bytes` more of a running transfer: the oldest held bodies go to make it; false
    // when the transfers running already take the whole ceiling.
    bool reserve(std::size_t bytes);
    void unreserve(std::size_t bytes);
    // Holds `body` for `owner` (the request it answers), giving back `reserved` bytes of room
    // that it now stands for; answers its name.
    std::string hold(const std::string& owner, Body body, std::size_t reserved = 0);
    std::string hold(const std::string& owner, std::string body) {
        return hold(owner, std::make_shared<const std::string>(std::move(body)));
    }
    // The bytes named `name`, taken: a second ask finds nothing.
    Body take(std::string_view name);
    // Drops whatever `owner` holds (the page stopped waiting for it).
    void drop(const std::string& owner);
    // Drops what has been held too long; the host calls it now and then.
    void sweep();
    std::size_t total_bytes();

private:
    struct Entry {
        std::string name;
        std::string owner;
        Body body;
        std::size_t counted;
        std::chrono::steady_clock::time_point until;
    };
    void sweep_locked();

    HeldLimits limits_;
    Clock clock_;
    std::mutex mu_;
    std::list<Entry> entries_;  // oldest first
    std::size_t total_ = 0;     // held
    std::size_t reserved_ = 0;  // on its way
};

}  // namespace vebo
