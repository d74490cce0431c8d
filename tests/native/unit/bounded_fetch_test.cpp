// The service GET the page asks for within a bound of bytes: refused from the declared length or
// at the first byte past the bound, a body within it held for the page to take once, the
// credential only on a file of the service, and an end from the page that stops it. Then the
// queue in front of it (with a fake transfer and a spawn the test runs by hand): a few at once,
// one transfer for one address, and the bytes on their way under the held ceiling.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "host/bounded_fetch.hpp"
#include "host/fetch_queue.hpp"
#include "host/held_bytes.hpp"
#include "support/tiny_server.hpp"

using namespace vebo;

namespace {

using Page = TinyServer::Page;

// Checks the bounded GET from the whole call down to its parts. The service_get tests talk to a
// TinyServer and replace `spawn`, either to run the job on the caller's thread, so the answer is
// there on return, or on a real thread when a transfer has to be ended midway. A body that fits is
// not in the answer itself: the answer names it, and HeldBytes hands it over once. The other tests
// take bounded_get, the path check and HeldBytes alone, the last with a clock moved by hand.
constexpr std::size_t kBound = 1000;

// The page is at /api/files/f1 whatever `path` asks for. A request sent to a different path would
// come back as "status 404 not found", so "error" in such a row shows that the path was refused
// and not looked up.
struct Case {
    const char* name;
    Page page;              // served at /api/files/f1
    std::string path;       // asked for
    bool has_credential;
    std::string expected;   // "held <bytes>", "tooBig", "status <n> <body>" or "error"
};

// Reduces an answer to one comparable string. Taking the body also removes it from the store,
// which is why the table test can expect zero bytes held afterwards.
std::string outcome(const Result<json>& r, HeldBytes& held) {
    if (!r) return "error";
    if (r->contains("tooBig")) return "tooBig";
    if (r->contains("held")) {
        auto body = held.take((*r)["held"].get<std::string>());
        return body ? "held " + std::to_string(body->size()) : "held nothing";
    }
    return "status " + std::to_string((*r)["status"].get<long>()) + " " + (*r)["body"].get<std::string>();
}

// The answer of a GET run at once on the caller's thread.
Result<json> get_now(BoundedFetches& fetches, HeldBytes& held, const std::string& origin, const ServiceGet& get) {
    // Running the job inside the call means the callback has fired before service_get returns, so
    // no waiting is needed. This replaces whatever `spawn` the test had set.
    fetches.spawn = [](std::function<void()> job) { job(); };
    std::optional<Result<json>> answer;
    service_get(fetches, held, origin, get, [&](Result<json> r) { answer = std::move(r); });
    return answer ? *answer : Err{"no answer"};
}

TEST(BoundedFetch, GivesTheBodyWithinTheBoundAndRefusesOneBeyondIt) {
    const std::string at_bound(kBound, 'x');
    const std::string past_bound(5 * kBound, 'x');
    // Where a row is not sized, TinyServer adds no length of its own. The second row declares
    // 1000000 but sends the five bytes of "small", so its refusal can only come from the declared
    // number; the third declares nothing and is refused by the 5000 bytes that arrive.
    const Case cases[] = {
        {"exactly at the bound", Page(200, at_bound), "/api/files/f1", true, "held 1000"},
        {"a declared length past the bound", Page(200, "small", {{"Content-Length", "1000000"}}, false), "/api/files/f1",
         true, "tooBig"},
        {"no declared length and a body past the bound", Page(200, past_bound, {}, false), "/api/files/f1", true,
         "tooBig"},
        {"no declared length and a body within the bound", Page(200, std::string(900, 'x'), {}, false), "/api/files/f1",
         true, "held 900"},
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
        EXPECT_EQ(outcome(get_now(fetches, held, server.url(""), get), held), c.expected);
        // Holds for the refused rows as well: a transfer that was turned down leaves nothing
        // counted.
        EXPECT_EQ(held.total_bytes(), 0u);
    }
}

TEST(BoundedFetch, SendsTheCredentialAndClientOnlyOnASignedGet) {
    TinyServer server;
    // Stored in escaped form, because the server compares the path as it stands in the request
    // line.
    server.put("/api/files/a%20b", Page(200, "ok"));
    server.put("/api/favicon?domain=x.pt", Page(200, "icon"));
    BoundedFetches fetches;
    HeldBytes held;
    ASSERT_TRUE(get_now(fetches, held, server.url(""), {"t1", "/api/files/a%20b", true, "tok", "vebochat-desktop/1 (linux)", kBound}));
    const std::string head = server.request_head("/api/files/a%20b");
    // The line ending is part of the match, so a longer value that merely begins with the token
    // would not pass.
    EXPECT_NE(head.find("authorization: Bearer tok\r\n"), std::string::npos);
    EXPECT_NE(head.find("x-vebo-client: vebochat-desktop/1 (linux)\r\n"), std::string::npos);

    // The token is given, but the get is not a signed one, so the header has to stay out.
    auto icon = get_now(fetches, held, server.url(""), {"t2", "/api/favicon?domain=x.pt", false, "tok", "", kBound});
    ASSERT_TRUE(icon);
    EXPECT_EQ(outcome(icon, held), "held 4");
    EXPECT_EQ(server.request_head("/api/favicon?domain=x.pt").find("authorization"), std::string::npos);
    // A step up in the path, and below it a double slash, which URL rules read as the start of a
    // host name; both are refused even without a credential.
    EXPECT_FALSE(get_now(fetches, held, server.url(""), {"t3", "/a/../api/files/f1", false, std::nullopt, "", kBound}));
    EXPECT_FALSE(get_now(fetches, held, server.url(""), {"t4", "//elsewhere.example/x", false, std::nullopt, "", kBound}));
}

TEST(BoundedFetch, AnEndFromThePageStopsAStalledTransfer) {
    TinyServer server;
    server.put("/api/files/slow", Page(200, "", {{"Content-Length", "10"}}, false, true));  // a body promised, none sent
    BoundedFetches fetches;
    // Far longer than the end should take, so the answer below cannot be mistaken for a timeout.
    fetches.limits.time = std::chrono::seconds(20);
    std::vector<std::thread> pool;
    fetches.spawn = [&](std::function<void()> job) { pool.emplace_back(std::move(job)); };
    HeldBytes held;
    std::atomic<bool> answered = false;
    std::optional<Result<json>> got;
    service_get(fetches, held, server.url(""), {"t1", "/api/files/slow", true, "tok", "", kBound}, [&](Result<json> r) {
        // Stored before the atomic flag, so a thread that sees the flag set can read the answer.
        got = std::move(r);
        answered = true;
    });
    while (server.request_head("/api/files/slow").empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(service_get_end(fetches, held, "t1"));
    ASSERT_TRUE(answered);  // at once, not when the transfer has wound down
    // The transfer winds down after its answer has been given, so `running` is read only once its
    // thread has finished.
    for (auto& thread : pool) thread.join();
    ASSERT_TRUE(got.has_value() && !*got);
    EXPECT_EQ(got->error(), "ended");
    EXPECT_EQ(fetches.running, 0u);

    // An end that overtakes its start still ends it, before any request.
    ASSERT_TRUE(service_get_end(fetches, held, "t2"));
    // The end for t2 is remembered until its start arrives. The page would stall if it were
    // requested, and get_now runs the job on this thread.
    auto late = get_now(fetches, held, server.url(""), {"t2", "/api/files/slow", true, "tok", "", kBound});
    ASSERT_FALSE(late);
    EXPECT_EQ(late.error(), "ended");
}

TEST(BoundedFetch, AsksTheBudgetForTheRoomItsBodyTakes) {
    TinyServer server;
    server.put("/declared", Page(200, std::string(700, 'x')));
    server.put("/undeclared", Page(200, std::string(700, 'x'), {}, false));
    for (const char* path : {"/declared", "/undeclared"}) {
        SCOPED_TRACE(path);
        std::size_t asked = 0;
        BoundedGetRequest request;
        request.url = server.url(path);
        request.max_bytes = kBound;
        request.reserve = [&](std::size_t bytes) {
            asked += bytes;
            return true;
        };
        auto got = bounded_get(request);
        ASSERT_TRUE(got);
        EXPECT_EQ(got->body.size(), 700u);
        // What is asked for must cover the memory the string really occupies, not just its 700
        // bytes, and still stay within the bound of 1000, whether or not the length was declared.
        EXPECT_GE(asked, got->body.capacity());
        EXPECT_LE(asked, kBound);
        // Refused room, the transfer fails.
        request.reserve = [](std::size_t) { return false; };
        EXPECT_FALSE(bounded_get(request));
    }
}

TEST(BoundedFetch, ATaskFilePathNamesATaskFileAndNothingElse) {
    // The rows with escapes show that a segment is judged by what it decodes to: %2e counts as a
    // dot, in either case or mixed with a plain one, and %2f, %5C, %0A and %7f are refused as a
    // slash, a backslash and control characters. An escaped space or UTF-8 letter is allowed, a
    // bare space is not. The last row is refused for its length alone.
    const std::pair<std::string, bool> rows[] = {
        {"/api/work/files/f1", true},
        {"/api/work/files/s1/rel%C3%B3rio%20final.pdf", true},
        {"/api/work/files/a.b~c_d-e", true},
        {"/api/work/files/", false},
        {"/api/work/files/s1//f1", false},
        {"/api/work/files/s1/", false},
        {"/api/work/files/../conversations", false},
        {"/api/work/files/%2e%2e/conversations", false},
        {"/api/work/files/%2E%2E/x", false},
        {"/api/work/files/.%2e/x", false},
        {"/api/work/files/%2E/x", false},
        {"/api/work/files/.", false},
        {"/api/work/files/a%2fb", false},
        {"/api/work/files/a%5Cb", false},
        {"/api/work/files/a\\b", false},
        {"/api/work/files/a%0Ab", false},
        {"/api/work/files/a%7f", false},
        {"/api/work/files/a%2", false},
        {"/api/work/files/a%zz", false},
        {"/api/work/files/a?x=1", false},
        {"/api/work/files/a#x", false},
        {"/api/work/files/a b", false},
        {"/api/files/f1", false},
        {"/api/work/filesx/f1", false},
        {"/api/work/files/" + std::string(2000, 'a'), false},
    };
    for (const auto& [path, allowed] : rows) EXPECT_EQ(is_work_file_path(path), allowed) << path;
}

TEST(HeldBytes, ServesANameOnceAndForgetsWhatIsNeverAskedFor) {
    // Captured by reference in the clock below, so adding to it moves time for the store without
    // any waiting.
    auto now = std::chrono::steady_clock::now();
    HeldBytes held(HeldLimits{std::chrono::seconds(60), 100}, [&] { return now; });
    const std::string first = held.hold("t1", std::string(40, 'a'));
    EXPECT_EQ(first.size(), 64u);
    EXPECT_EQ(*held.take(first), std::string(40, 'a'));
    EXPECT_EQ(held.take(first), nullptr);

    // The first 40 bytes have been taken, so this starts from zero. The next 60 would make 120
    // against a ceiling of 100, and dropping the oldest brings it back to 60.
    const std::string old = held.hold("t2", std::string(60, 'b'));
    const std::string newer = held.hold("t3", std::string(60, 'c'));  // past the ceiling: the oldest goes
    EXPECT_EQ(held.take(old), nullptr);
    // One second past the lifetime of 60, so the newer body is gone as well, and its bytes are no
    // longer counted.
    now += std::chrono::seconds(61);
    EXPECT_EQ(held.take(newer), nullptr);
    EXPECT_EQ(held.total_bytes(), 0u);
}

}  // namespace
