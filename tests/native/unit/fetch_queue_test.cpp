// The queue in front of the page's service GETs, with a fake transfer and a spawn the test runs by
// hand (no network, no threads, no clock): a few transfers at once and the rest waiting without a
// thread, a request ended while it waits leaving the queue, one transfer for one unsigned address,
// and the bytes on their way counted under the held ceiling.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/fetch_queue.hpp"
#include "host/held_bytes.hpp"

using namespace vebo;

namespace {

constexpr std::size_t kBound = 1000;

struct Fake {
    BoundedFetches fetches;
    HeldBytes held;
    std::deque<std::function<void()>> jobs;  // spawned, not yet run: the threads in use
    std::map<std::string, std::string> bodies;  // by path; any other path answers 404
    std::vector<std::string> fetched;           // the paths transferred, in order
    std::map<std::string, std::optional<Result<json>>> answers;  // by the page's name

    explicit Fake(std::size_t ceiling = 1u << 20) : held(HeldLimits{std::chrono::seconds(60), ceiling}) {
        fetches.spawn = [this](std::function<void()> job) { jobs.push_back(std::move(job)); };
        // Reserves its body's room as a transfer would, then answers it; "ended" once cancelled.
        fetches.transfer = [this](const BoundedGetRequest& request) -> Result<BoundedBody> {
            const std::string path = request.url.substr(request.url.find('/', 8));
            fetched.push_back(path);
            if (request.cancelled()) return Err{"ended"};
            auto it = bodies.find(path);
            if (it == bodies.end()) return BoundedBody{404, false, "application/json", "{}"};
            if (it->second.size() > request.max_bytes) return BoundedBody{200, true, "", ""};
            if (!request.reserve(it->second.size())) return Err{"too many bytes on their way at once"};
            return BoundedBody{200, false, "image/png", it->second};
        };
    }

    void get(const std::string& transfer, const std::string& path, bool is_signed = false, std::size_t max_bytes = kBound) {
        answers[transfer];
        ServiceGet get{transfer, path, is_signed, is_signed ? std::optional<std::string>("tok") : std::nullopt, "", max_bytes};
        service_get(fetches, held, "http://service", get, [this, transfer](Result<json> r) { answers[transfer] = std::move(r); });
    }
    void run_one() {
        auto job = std::move(jobs.front());
        jobs.pop_front();
        job();
    }
    void run_all() {
        while (!jobs.empty()) run_one();
    }
    // "held <bytes>", "tooBig", "status <n>", "error <text>" or "waiting".
    std::string outcome(const std::string& transfer) {
        const auto& answer = answers.at(transfer);
        if (!answer) return "waiting";
        if (!*answer) return "error " + answer->error();
        if ((*answer)->contains("tooBig")) return "tooBig";
        if ((*answer)->contains("held")) {
            auto body = held.take((**answer)["held"].get<std::string>());
            return body ? "held " + *body : "held nothing";
        }
        return "status " + std::to_string((**answer)["status"].get<long>());
    }
};

TEST(FetchQueue, RunsAFewAtOnceAndTheRestWaitWithoutAThread) {
    Fake fake;
    fake.fetches.max_running = 4;
    for (int i = 0; i < 10; ++i) {
        fake.bodies["/api/favicon?domain=s" + std::to_string(i)] = "icon" + std::to_string(i);
        fake.get("t" + std::to_string(i), "/api/favicon?domain=s" + std::to_string(i));
    }
    EXPECT_EQ(fake.jobs.size(), 4u);
    EXPECT_EQ(fake.outcome("t0"), "waiting");
    while (!fake.jobs.empty()) {
        fake.run_one();  // each finished transfer starts the next in its place
        EXPECT_LE(fake.jobs.size(), 4u);
    }
    EXPECT_EQ(fake.fetched.size(), 10u);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(fake.outcome("t" + std::to_string(i)), "held icon" + std::to_string(i));
    EXPECT_EQ(fake.fetches.running, 0u);
}

// (A transfer ended while it runs is stopped: see BoundedFetch.AnEndFromThePageStopsAStalledTransfer.)
TEST(FetchQueue, ARequestEndedWhileItWaitsIsAnsweredAtOnceAndNeverFetched) {
    Fake fake;
    fake.fetches.max_running = 2;
    for (const char* name : {"a", "b", "c", "d"}) {
        fake.bodies[std::string("/api/favicon?domain=") + name] = name;
        fake.get(name, std::string("/api/favicon?domain=") + name);
    }
    ASSERT_TRUE(service_get_end(fake.fetches, fake.held, "c"));  // waiting
    ASSERT_TRUE(service_get_end(fake.fetches, fake.held, "a"));  // started, not yet on its thread
    EXPECT_EQ(fake.outcome("c"), "error ended");
    EXPECT_EQ(fake.outcome("a"), "error ended");
    fake.run_all();
    EXPECT_EQ(fake.fetched, (std::vector<std::string>{"/api/favicon?domain=b", "/api/favicon?domain=d"}));
    EXPECT_EQ(fake.outcome("b"), "held b");
    EXPECT_EQ(fake.outcome("d"), "held d");
    EXPECT_TRUE(fake.fetches.queue.empty());
    EXPECT_TRUE(fake.fetches.waiters.empty());
    EXPECT_EQ(fake.held.total_bytes(), 0u);
}

TEST(FetchQueue, QuittingEndsEveryRequestAndStartsNoMore) {
    Fake fake;
    fake.fetches.max_running = 1;
    for (const char* name : {"a", "b", "c"}) fake.get(name, std::string("/api/favicon?domain=") + name);
    service_get_end_all(fake.fetches, fake.held);
    fake.run_all();
    EXPECT_TRUE(fake.fetched.empty());
    for (const char* name : {"a", "b", "c"}) EXPECT_EQ(fake.outcome(name), "error ended");
}

TEST(FetchQueue, FetchesAnUnsignedAddressOnceWhileItIsOnItsWay) {
    struct Request {
        std::string transfer;
        std::string path;
        bool is_signed;
        std::size_t max_bytes;
    };
    struct Case {
        const char* name;
        std::vector<Request> requests;
        std::size_t transfers;
    };
    const Case cases[] = {
        {"three asks for one icon", {{"t1", "/api/favicon?domain=x", false, kBound}, {"t2", "/api/favicon?domain=x", false, kBound}, {"t3", "/api/favicon?domain=x", false, kBound}}, 1},
        {"two icons", {{"t1", "/api/favicon?domain=x", false, kBound}, {"t2", "/api/favicon?domain=y", false, kBound}}, 2},
        {"one address under two bounds", {{"t1", "/api/favicon?domain=x", false, kBound}, {"t2", "/api/favicon?domain=x", false, 10}}, 2},
        {"a signed file shares with none", {{"t1", "/api/files/f1", true, kBound}, {"t2", "/api/files/f1", true, kBound}}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fake fake;
        fake.bodies = {{"/api/favicon?domain=x", "xx"}, {"/api/favicon?domain=y", "yy"}, {"/api/files/f1", "ff"}};
        for (const auto& r : c.requests) fake.get(r.transfer, r.path, r.is_signed, r.max_bytes);
        fake.run_all();
        EXPECT_EQ(fake.fetched.size(), c.transfers);
        // Each request gets a name of its own for the same bytes, served once.
        for (const auto& r : c.requests) EXPECT_EQ(fake.outcome(r.transfer), "held " + fake.bodies[r.path]);
    }

    // One of those that share ending leaves the others their answer; all ending stops it.
    Fake fake;
    fake.bodies["/api/favicon?domain=x"] = "xx";
    fake.get("t1", "/api/favicon?domain=x");
    fake.get("t2", "/api/favicon?domain=x");
    ASSERT_TRUE(service_get_end(fake.fetches, fake.held, "t1"));
    fake.run_all();
    EXPECT_EQ(fake.outcome("t1"), "error ended");
    EXPECT_EQ(fake.outcome("t2"), "held xx");
    fake.get("t3", "/api/favicon?domain=x");
    ASSERT_TRUE(service_get_end(fake.fetches, fake.held, "t3"));
    fake.run_all();
    EXPECT_EQ(fake.fetched.size(), 1u);
}

TEST(FetchQueue, BodiesOnTheirWayCountUnderTheHeldCeiling) {
    Fake fake(100);
    fake.fetches.max_running = 2;
    fake.bodies = {{"/old", std::string(50, 'o')}, {"/a", std::string(60, 'a')}, {"/b", std::string(60, 'b')}};
    fake.get("old", "/old");
    fake.run_all();
    // Held but not yet taken: the oldest goes to make room for a body on its way.
    const json old = **fake.answers["old"];
    fake.get("a", "/a");
    fake.run_all();
    EXPECT_EQ(fake.held.take(old["held"].get<std::string>()), nullptr);
    EXPECT_EQ(fake.outcome("a"), "held " + std::string(60, 'a'));
    EXPECT_EQ(fake.held.total_bytes(), 0u);

    // Two bodies on their way that the ceiling cannot hold together: the second is refused room.
    HeldBytes& held = fake.held;
    ASSERT_TRUE(held.reserve(60));
    EXPECT_FALSE(held.reserve(60));
    held.unreserve(60);
    EXPECT_TRUE(held.reserve(100));
    const std::string name = held.hold("t", std::make_shared<const std::string>(std::string(100, 'x')), 100);
    EXPECT_EQ(held.total_bytes(), 100u);
    EXPECT_EQ(held.take(name)->size(), 100u);
}

}  // namespace
