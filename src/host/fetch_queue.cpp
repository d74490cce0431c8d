#include "host/fetch_queue.hpp"

#include <algorithm>
#include <atomic>
#include <exception>
#include <utility>
#include <vector>

namespace vebo {

struct BoundedFetches::Waiter {
    std::string transfer;
    FetchAnswer answer;
    std::weak_ptr<Flight> flight;
    std::atomic<bool> ended{false};
    std::atomic<bool> settled{false};

    void settle(Result<json> outcome) {
        if (!settled.exchange(true)) answer(std::move(outcome));
    }
};

struct BoundedFetches::Flight {
    std::string address;
    bool is_signed = false;
    BoundedGetRequest request;
    std::vector<std::shared_ptr<Waiter>> waiters;  // under the fetches' lock
    bool started = false;                          // under the fetches' lock
    std::atomic<bool> cancelled{false};
};

namespace {

using Flight = BoundedFetches::Flight;
using Waiter = BoundedFetches::Waiter;
using Flights = std::vector<std::shared_ptr<Flight>>;

// How long an end that came before its start is remembered.
constexpr auto kEarlyEndMemory = std::chrono::minutes(2);
constexpr std::size_t kMaxEarlyEnds = 10000;

// What makes two requests one: an unsigned request as it goes out, bound included. A signed one
// is its own.
std::string address_of(const ServiceGet& get, const BoundedGetRequest& request) {
    if (get.is_signed) return "signed\n" + get.transfer;
    return "plain\n" + request.client + '\n' + std::to_string(request.max_bytes) + '\n' + request.url;
}

// Takes from the queue what may start now. Under the lock.
Flights startable(BoundedFetches& fetches) {
    Flights out;
    while (fetches.running < fetches.max_running && !fetches.queue.empty()) {
        out.push_back(std::move(fetches.queue.front()));
        fetches.queue.pop_front();
        out.back()->started = true;
        ++fetches.running;
    }
    return out;
}

// Forgets `flight` as the one for its address. Under the lock.
void forget(BoundedFetches& fetches, const std::shared_ptr<Flight>& flight) {
    if (auto it = fetches.flights.find(flight->address); it != fetches.flights.end() && it->second == flight) {
        fetches.flights.erase(it);
    }
}

void run(BoundedFetches& fetches, HeldBytes& held, const std::shared_ptr<Flight>& flight);

void start(BoundedFetches& fetches, HeldBytes& held, Flights flights) {
    for (auto& flight : flights) {
        fetches.spawn([&fetches, &held, flight = std::move(flight)] { run(fetches, held, flight); });
    }
}

// The page's answer for one request of a finished transfer.
json reply_of(const BoundedBody& got, const std::string& held_name) {
    if (got.too_big) return json{{"tooBig", true}};
    if (!held_name.empty()) return json{{"status", got.status}, {"held", held_name}};
    return service_error_reply(got.status, got.body, got.content_type);
}

// Answers every request that waited for the transfer. A success is held once for all of them,
// under a name each; each name is held while its request still counts as waiting, so that an
// end from then on drops it.
void deliver(BoundedFetches& fetches, HeldBytes& held, Result<BoundedBody> got, std::size_t reserved,
             const std::vector<std::shared_ptr<Waiter>>& waiters) {
    std::vector<std::string> names(waiters.size());
    if (got && !got->too_big && got->status >= 200 && got->status < 300) {
        auto body = std::make_shared<const std::string>(std::move(got->body));
        for (std::size_t i = 0; i < waiters.size(); ++i) names[i] = held.hold(waiters[i]->transfer, body, std::exchange(reserved, 0));
    }
    held.unreserve(reserved);
    {
        std::lock_guard lock(fetches.mu);
        for (const auto& waiter : waiters) {
            if (auto it = fetches.waiters.find(waiter->transfer); it != fetches.waiters.end() && it->second == waiter) {
                fetches.waiters.erase(it);
            }
        }
    }
    for (std::size_t i = 0; i < waiters.size(); ++i) {
        if (waiters[i]->ended.load()) {
            held.drop(waiters[i]->transfer);
            waiters[i]->settle(Err{"ended"});
        } else if (!got) {
            waiters[i]->settle(Err{got.error()});
        } else {
            waiters[i]->settle(reply_of(*got, names[i]));
        }
    }
}

void run(BoundedFetches& fetches, HeldBytes& held, const std::shared_ptr<Flight>& flight) {
    std::size_t reserved = 0;
    BoundedGetRequest request = flight->request;
    if (flight->is_signed && !request.bearer && fetches.credential && !flight->cancelled.load()) request.bearer = fetches.credential();
    request.cancelled = [&flight] { return flight->cancelled.load(); };
    request.reserve = [&](std::size_t bytes) {
        if (!held.reserve(bytes)) return false;
        reserved += bytes;
        return true;
    };
    auto fetch = [&]() -> Result<BoundedBody> {
        // Ended by every request while it waited for a thread: nothing to fetch.
        if (flight->cancelled.load()) return Err{"ended"};
        if (flight->is_signed && (!request.bearer || request.bearer->empty())) return Err{"no credential on this computer"};
        try {
            return fetches.transfer(request);
        } catch (const std::exception& e) {
            return Err{std::string("transfer failed: ") + e.what()};
        }
    };
    Result<BoundedBody> got = fetch();
    std::vector<std::shared_ptr<Waiter>> waiters;
    Flights next;
    {
        std::lock_guard lock(fetches.mu);
        forget(fetches, flight);
        waiters = std::move(flight->waiters);
        flight->waiters.clear();
        --fetches.running;
        next = startable(fetches);
    }
    start(fetches, held, std::move(next));
    deliver(fetches, held, std::move(got), reserved, waiters);
}

}  // namespace

void service_get(BoundedFetches& fetches, HeldBytes& held, const std::string& origin, const ServiceGet& get,
                 FetchAnswer answer) {
    auto waiter = std::make_shared<Waiter>();
    waiter->transfer = get.transfer;
    waiter->answer = std::move(answer);
    if (get.transfer.empty() || get.transfer.size() > 100) return waiter->settle(Err{"transfer: invalid"});
    // A signed request without a credential yet is checked for one when it starts.
    const bool reads_credential = get.is_signed && !get.bearer && fetches.credential;
    const std::optional<std::string> bearer = reads_credential ? std::optional<std::string>("later") : get.bearer;
    if (auto why = service_request_refusal(get.path, get.is_signed, bearer, get.client)) return waiter->settle(Err{*why});
    BoundedGetRequest request;
    request.url = origin + get.path;
    if (get.is_signed) request.bearer = get.bearer;
    request.client = get.client;
    request.limits = fetches.limits;
    request.max_bytes = static_cast<std::size_t>(std::min<std::uint64_t>(get.max_bytes, fetches.limits.max_bytes));
    const std::string address = address_of(get, request);

    Flights now;
    bool ended = false;
    {
        std::lock_guard lock(fetches.mu);
        const auto at = std::chrono::steady_clock::now();
        std::erase_if(fetches.ended_early, [&](const auto& entry) { return at - entry.second > kEarlyEndMemory; });
        ended = fetches.ended_early.erase(get.transfer) > 0 || fetches.waiters.contains(get.transfer);
        if (!ended) {
            fetches.waiters.emplace(get.transfer, waiter);
            auto& flight = fetches.flights[address];
            if (!flight) {
                flight = std::make_shared<Flight>();
                flight->address = address;
                flight->is_signed = get.is_signed;
                flight->request = std::move(request);
                fetches.queue.push_back(flight);
            }
            flight->waiters.push_back(waiter);
            waiter->flight = flight;
            now = startable(fetches);
        }
    }
    if (ended) return waiter->settle(Err{"ended"});
    start(fetches, held, std::move(now));
}

Result<json> service_get_end(BoundedFetches& fetches, HeldBytes& held, const std::string& transfer) {
    std::shared_ptr<Waiter> settle_now;
    {
        std::lock_guard lock(fetches.mu);
        if (auto it = fetches.waiters.find(transfer); it != fetches.waiters.end()) {
            auto waiter = it->second;
            waiter->ended = true;
            fetches.waiters.erase(it);
            // Still among its transfer's requests: that transfer has not finished, so it is
            // answered here, and a transfer nobody waits for any more is dropped or stopped.
            if (auto flight = waiter->flight.lock()) {
                auto& list = flight->waiters;
                if (auto pos = std::find(list.begin(), list.end(), waiter); pos != list.end()) {
                    list.erase(pos);
                    settle_now = waiter;
                    if (list.empty()) {
                        forget(fetches, flight);
                        if (flight->started) flight->cancelled = true;
                        else std::erase(fetches.queue, flight);
                    }
                }
            }
        } else if (fetches.ended_early.size() < kMaxEarlyEnds) {
            fetches.ended_early.emplace(transfer, std::chrono::steady_clock::now());
        }
    }
    held.drop(transfer);
    if (settle_now) settle_now->settle(Err{"ended"});
    return json(nullptr);
}

void service_get_end_all(BoundedFetches& fetches, HeldBytes& held) {
    std::vector<std::string> transfers;
    {
        std::lock_guard lock(fetches.mu);
        for (const auto& [transfer, waiter] : fetches.waiters) transfers.push_back(transfer);
    }
    for (const auto& transfer : transfers) service_get_end(fetches, held, transfer);
}

}  // namespace vebo
