// One GET as a caller that reads pages sees it: redirects not followed, every status
// answered, the body cut at a cap, the user agent sent; nothing but http and https.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "host/http.hpp"
#include "support/tiny_server.hpp"

using namespace vebo;

namespace {

// Each row is one request against the same local server, with the expected head, body and cut flag
// beside it.
TEST(HttpGet, AnswersStatusLocationTypeAndBodyWithoutFollowing) {
    TinyServer server;
    server.put("/moved", {302, "gone", {{"Location", "/elsewhere?x=1"}}});
    server.put("/elsewhere?x=1", {200, "here"});
    server.put("/missing", {404, "<p>no</p>", {{"Content-Type", "text/html; charset=utf-8"}}});
    server.put("/long", {200, "0123456789", {{"Content-Type", "text/plain"}}});

    struct Row {
        const char* path;
        bool follow;
        // Left empty, the request sets no limit.
        std::optional<std::size_t> cap;
        long status;
        const char* location;  // null: absent
        const char* type;      // null: absent
        const char* body;
        bool truncated;
    };
    // The two /long rows stand on either side of the cap: 4 of 10 bytes gives "0123" and a cut,
    // while a cap of 10 equals the body's length and does not count as one. The two /moved rows
    // differ only in following: the second reports the final page's 200 and no location.
    const std::vector<Row> rows = {
        {"/moved", false, {}, 302, "/elsewhere?x=1", nullptr, "gone", false},
        {"/moved", true, {}, 200, nullptr, nullptr, "here", false},
        {"/missing", false, {}, 404, nullptr, "text/html; charset=utf-8", "<p>no</p>", false},
        {"/long", false, 4, 200, nullptr, "text/plain", "0123", true},
        {"/long", false, 10, 200, nullptr, "text/plain", "0123456789", false},
    };
    for (const auto& row : rows) {
        HttpRequest request;
        request.url = server.url(row.path);
        request.follow_redirects = row.follow;
        // With this off, a 404 is an answer with its body, so the /missing row gets past the ok()
        // check below.
        request.fail_on_error_status = false;
        request.max_bytes = row.cap;
        request.user_agent = "VeboTest/1 (+http://127.0.0.1)";
        request.timeout_ms = 10000;
        auto got = http_get(request);
        ASSERT_TRUE(got.ok()) << row.path << ": " << got.error();
        EXPECT_EQ(got->head.status, row.status) << row.path;
        // A null in the row means the header must be absent, which differs from an empty value.
        EXPECT_EQ(got->head.location, row.location ? std::optional<std::string>(row.location) : std::nullopt) << row.path;
        EXPECT_EQ(got->head.content_type, row.type ? std::optional<std::string>(row.type) : std::nullopt) << row.path;
        EXPECT_EQ(got->body, row.body) << row.path;
        EXPECT_EQ(got->truncated, row.truncated) << row.path;
    }
    // Reads the raw request as the server received it; the closing line break shows that nothing
    // follows the agent text.
    EXPECT_NE(server.request_head("/long").find("User-Agent: VeboTest/1 (+http://127.0.0.1)\r\n"), std::string::npos);
}

TEST(HttpGet, ReachesNoSchemeButHttpAndHttps) {
    for (const char* url : {"file:///etc/hostname", "ftp://127.0.0.1/file", "gopher://127.0.0.1/"}) {
        HttpRequest request;
        request.url = url;
        // Error statuses are accepted here, so a failed result cannot be put down to a status
        // code.
        request.fail_on_error_status = false;
        EXPECT_FALSE(http_get(request).ok()) << url;
    }
}

}  // namespace
