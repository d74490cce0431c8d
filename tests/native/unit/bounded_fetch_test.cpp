// The service GET the page asks for within a bound of bytes: refused from the declared length or
// at the first byte past the bound, a body within it held for the page to take once, the
// credential only on a file of the service, and an end from the page that stops it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "host/bounded_fetch.hpp"
#include "host/held_bytes.hpp"
#include "support/tiny_server.hpp"

using namespace vebo;

namespace {

using Page = TinyServer::Page;

constexpr std::size_t kBound = 1000;

struct Case {
    const char* name;
    Page page;              // served at /api/files/f1
    std::string path;       // asked for
    bool has_credential;
    std::string expected;   // "held <bytes>", "tooBig", "status <n> <body>" or "error"
};

std::string outcome(const Result<json>& r, HeldBytes& held) {
    if (!r) return "error";
    if (r->contains("tooBig")) return "tooBig";
    if (r->contains("held")) {
        auto body = held.take((*r)["held"].get<std::string>());
        return body ? "held " + std::to_string(body->size()) : "held nothing";
    }
    return "status " + std::to_string((*r)["status"].get<long>()) + " " + (*r)["body"].get<std::string>();
}

TEST(BoundedFetch, GivesTheBodyWithinTheBoundAndRefusesOneBeyondIt) {
    const std::string at_bound(kBound, 'x');
    const std::string past_bound(5 * kBound, 'x');
    const Case cases[] = {
        {"exactly at the bound", Page(200, at_bound), "/api/files/f1", true, "held 1000"},
        {"a declared length past the bound", Page(200, "small", {{"Content-Length", "1000000"}}, false), "/api/files/f1",
         true, "tooBig"},
        {"no declared length and a body past the bound", Page(200, past_bound, {}, false), "/api/files/f1", true,
         "tooBig"},
        {"an error reply, whatever its length", Page(404, "{\"error\":\"Ficheiro não encontrado.\"}"), "/api/files/f1", true,
         "status 404 {\"error\":\"Ficheiro não encontrado.\"}"},
        {"an expired credential", Page(401, "{}"), "/api/files/f1", true, "status 401 {}"},
        {"no credential on this computer", Page(200, "x"), "/api/files/f1", false, "error"},
        {"another endpoint", Page(200, "x"), "/api/conversations", true, "error"},
        {"a step up from the files", Page(200, "x"), "/api/files/..", true, "error"},
        {"a second segment", Page(200, "x"), "/api/files/f1/x", true, "error"},
        {"a broken escape", Page(200, "x"), "/api/files/f%2", true, "error"},
        {"a query", Page(200, "x"), "/api/files/f1?x=1", true, "error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TinyServer server;
        server.put("/api/files/f1", c.page);
        BoundedFetches fetches;
        HeldBytes held;
        ServiceGet get{"t1", c.path, true, c.has_credential ? std::optional<std::string>("tok") : std::nullopt, "vebochat-desktop/1 (linux)", kBound};
        EXPECT_EQ(outcome(service_get(fetches, held, server.url(""), get), held), c.expected);
        EXPECT_EQ(held.total_bytes(), 0u);
    }
}

TEST(BoundedFetch, SendsTheCredentialAndClientOnlyOnASignedGet) {
    TinyServer server;
    server.put("/api/files/a%20b", Page(200, "ok"));
    server.put("/api/favicon?domain=x.pt", Page(200, "icon"));
    BoundedFetches fetches;
    HeldBytes held;
    ASSERT_TRUE(service_get(fetches, held, server.url(""), {"t1", "/api/files/a%20b", true, "tok", "vebochat-desktop/1 (linux)", kBound}));
    const std::string head = server.request_head("/api/files/a%20b");
    EXPECT_NE(head.find("authorization: Bearer tok\r\n"), std::string::npos);
    EXPECT_NE(head.find("x-vebo-client: vebochat-desktop/1 (linux)\r\n"), std::string::npos);

    auto icon = service_get(fetches, held, server.url(""), {"t2", "/api/favicon?domain=x.pt", false, "tok", "", kBound});
    ASSERT_TRUE(icon);
    EXPECT_EQ(outcome(icon, held), "held 4");
    EXPECT_EQ(server.request_head("/api/favicon?domain=x.pt").find("authorization"), std::string::npos);
    EXPECT_FALSE(service_get(fetches, held, server.url(""), {"t3", "/a/../api/files/f1", false, std::nullopt, "", kBound}));
    EXPECT_FALSE(service_get(fetches, held, server.url(""), {"t4", "//elsewhere.example/x", false, std::nullopt, "", kBound}));
}

TEST(BoundedFetch, AnEndFromThePageStopsAStalledTransfer) {
    TinyServer server;
    server.put("/api/files/slow", Page(200, "", {{"Content-Length", "10"}}, false, true));  // a body promised, none sent
    BoundedFetches fetches;
    fetches.limits.time = std::chrono::seconds(20);
    HeldBytes held;
    std::optional<Result<json>> got;
    std::thread fetching([&] { got = service_get(fetches, held, server.url(""), {"t1", "/api/files/slow", true, "tok", "", kBound}); });
    for (bool running = false; !running;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::lock_guard lock(fetches.mu);
        running = fetches.running.contains("t1");
    }
    ASSERT_TRUE(service_get_end(fetches, held, "t1"));
    fetching.join();
    ASSERT_TRUE(got.has_value() && !*got);
    EXPECT_EQ(got->error(), "ended");

    // An end that overtakes its start still ends it, before any request.
    ASSERT_TRUE(service_get_end(fetches, held, "t2"));
    auto late = service_get(fetches, held, server.url(""), {"t2", "/api/files/slow", true, "tok", "", kBound});
    ASSERT_FALSE(late);
    EXPECT_EQ(late.error(), "ended");
}

TEST(HeldBytes, ServesANameOnceAndForgetsWhatIsNeverAskedFor) {
    auto now = std::chrono::steady_clock::now();
    HeldBytes held(HeldLimits{std::chrono::seconds(60), 100}, [&] { return now; });
    const std::string first = held.hold("t1", std::string(40, 'a'));
    EXPECT_EQ(first.size(), 64u);
    EXPECT_EQ(held.take(first), std::string(40, 'a'));
    EXPECT_EQ(held.take(first), std::nullopt);

    const std::string old = held.hold("t2", std::string(60, 'b'));
    const std::string newer = held.hold("t3", std::string(60, 'c'));  // past the ceiling: the oldest goes
    EXPECT_EQ(held.take(old), std::nullopt);
    now += std::chrono::seconds(61);
    EXPECT_EQ(held.take(newer), std::nullopt);
    EXPECT_EQ(held.total_bytes(), 0u);
}

}  // namespace
