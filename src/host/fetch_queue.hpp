// The page's GETs of the service (bounded_fetch.hpp), taken a few at a time: a page may ask for
// hundreds of images at once (the sources of a reply, the steps of a task), and each running
// transfer holds a thread and up to its bound of bytes. So at most `max_running` transfers run,
// each on a pool thread of its own; the rest wait in a queue that holds no thread, and a request
// the page ends while it waits leaves the queue. The same address asked for again while its
// transfer waits or runs joins it; a signed request shares with none (the credential is read
// when its transfer starts, and may have changed since another began).
// Every body on its way reserves its room under the ceiling of held bytes (held_bytes.hpp).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "host/bounded_fetch.hpp"
#include "host/held_bytes.hpp"
#include "host/result.hpp"

namespace vebo {

using FetchAnswer = std::function<void(Result<json>)>;

struct BoundedFetches {
    struct Flight;
    struct Waiter;

    BoundedGetLimits limits;
    // With the bound of 64 MB, four bodies on their way fit the held ceiling of 256 MB together.
    std::size_t max_running = 4;
    // Runs a transfer off the caller's thread (the app's pool); tests run it when they choose.
    std::function<void(std::function<void()>)> spawn;
    std::function<Result<BoundedBody>(const BoundedGetRequest&)> transfer = bounded_get;
    // The session's credential, read (off the main thread) when a signed transfer starts.
    std::function<std::optional<std::string>()> credential;

    std::mutex mu;
    std::unordered_map<std::string, std::shared_ptr<Waiter>> waiters;   // by the page's name
    std::unordered_map<std::string, std::shared_ptr<Flight>> flights;   // by address, waiting or running
    std::deque<std::shared_ptr<Flight>> queue;
    std::size_t running = 0;
    // Ended before they began (the end can overtake the start), with when.
    std::unordered_map<std::string, std::chrono::steady_clock::time_point> ended_early;
};

struct ServiceGet {
    std::string transfer;  // the page's name for it
    std::string path;
    bool is_signed = false;
    std::optional<std::string> bearer;  // when signed: else the fetches' credential when it starts
    std::string client;
    std::uint64_t max_bytes = 0;
};

// Fetches `get.path` from `origin` in its turn and answers: { "tooBig": true } past the bound;
// { "status", "held": name } for a success (the body held in `held` for the page); { "status",
// "body", "contentType" } for an error reply. An error text when the path is refused, a signed GET
// has no credential, or the transfer fails, times out or is ended. `answer` is called once, on
// whichever thread settles it.
void service_get(BoundedFetches& fetches, HeldBytes& held, const std::string& origin, const ServiceGet& get,
                 FetchAnswer answer);

// Ends request `transfer` and drops what it holds; a request still waiting or running is
// answered "ended" at once. Null.
Result<json> service_get_end(BoundedFetches& fetches, HeldBytes& held, const std::string& transfer);

// Ends every request, waiting or running (the app is quitting): none of them starts after.
void service_get_end_all(BoundedFetches& fetches, HeldBytes& held);

}  // namespace vebo
