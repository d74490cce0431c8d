// fetch_url's native GET against a small local HTTP server: redirects answered and not followed,
// the time limit, the size cap, other schemes refused, the user agent sent.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "code/fetch_url.hpp"
#include "support/call.hpp"
#include "support/test_app.hpp"

using namespace vebo;

namespace {

// Answers each connection by the request's path; one connection at a time is enough here.
class PageServer {
public:
    // The socket is already listening when the thread starts, so a request sent right after
    // construction waits in the queue instead of being refused.
    PageServer() {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port is still 0 in the zeroed address, which lets the system pick a free one;
        // getsockname then reads back which, for url() to use.
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(listener_, 8);
        socklen_t length = sizeof address;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    // The order matters: shutdown wakes a thread blocked in accept, which close alone need not do,
    // and join would then wait for ever. If a slow page is being answered, join also waits for
    // that to end.
    ~PageServer() {
        stopping_ = true;
        shutdown(listener_, SHUT_RDWR);
        close(listener_);
        thread_.join();
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

private:
    void serve() {
        while (!stopping_) {
            int client = accept(listener_, nullptr, nullptr);
            if (client < 0) return;
            std::string request;
            char buffer[4096];
            // A request may arrive in several pieces, so reading goes on until the blank line that
            // ends the headers; a GET has no body to wait for.
            while (request.find("\r\n\r\n") == std::string::npos) {
                ssize_t n = read(client, buffer, sizeof buffer);
                if (n <= 0) break;
                request.append(buffer, static_cast<std::size_t>(n));
            }
            std::string reply = answer(request);
            ssize_t sent = write(client, reply.data(), reply.size());
            (void)sent;
            close(client);
        }
    }

    static std::string answer(const std::string& request) {
        // Skips "GET " and takes what stands before the next space: in "GET /pagina HTTP/1.1" that
        // space is at 11, so 11 - 4 = 7 characters are taken.
        const std::string path = request.substr(4, request.find(' ', 4) - 4);
        // head carries the status and may carry further header lines, joined with line breaks; the
        // length is worked out from the body.
        auto page = [](const std::string& head, const std::string& body) {
            return "HTTP/1.1 " + head + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
        };
        // The first two escaped bytes are a UTF-8 "á"; the lone \xff is never valid UTF-8 and
        // shows what becomes of undecodable bytes.
        if (path == "/pagina") return page("200 OK\r\nContent-Type: text/html; charset=utf-8", "<p>ol\xc3\xa1 \xff</p>");
        if (path == "/mudou") return page("302 Found\r\nLocation: /pagina?x=1", "");
        if (path == "/agente") {
            // 12 is the length of "User-Agent: ", so the page holds only the header's value.
            const auto start = request.find("User-Agent: ") + 12;
            return page("200 OK", request.substr(start, request.find("\r\n", start) - start));
        }
        if (path == "/grande") return page("200 OK\r\nContent-Type: text/plain", std::string(100'000, 'a'));
        if (path == "/lenta") {
            // Longer than both the 300 ms limit and the 1200 ms bound in the time limit test, so a
            // client that waited for the page would fail there.
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            return page("200 OK", "tarde");
        }
        return page("404 Not Found", "nada");
    }

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

TEST(FetchPage, AnswersStatusTypeAndText) {
    PageServer server;
    auto r = fetch_page(server.url("/pagina"), "teste");
    ASSERT_TRUE(r) << r.error();
    // Comparing the dumped text fixes the order of the keys too. The missing Location header
    // appears as null, and the invalid byte as one replacement character.
    EXPECT_EQ(r->dump(), R"({"status":200,"location":null,"contentType":"text/html; charset=utf-8","text":"<p>olá �</p>"})");
    auto missing = fetch_page(server.url("/nada"), "teste");
    ASSERT_TRUE(missing);
    // An HTTP error status is still an answer: the call succeeds and reports 404.
    EXPECT_EQ((*missing)["status"], 404);
}

TEST(FetchPage, ReportsARedirectWithoutFollowingIt) {
    PageServer server;
    auto r = fetch_page(server.url("/mudou"), "teste");
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ((*r)["status"], 302);
    // The location comes back as the server sent it, relative, and is not joined to the address
    // asked for.
    EXPECT_EQ((*r)["location"], "/pagina?x=1");
    EXPECT_EQ((*r)["text"], "");
}

TEST(FetchPage, SendsTheUserAgent) {
    PageServer server;
    auto r = fetch_page(server.url("/agente"), "VeboCode/0.1 (+http://servico)");
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ((*r)["text"], "VeboCode/0.1 (+http://servico)");
}

TEST(FetchPage, CutsALongBodyAtTheCap) {
    PageServer server;
    // The page has 100,000 bytes. Reaching the cap is no failure: the first 1000 come back with
    // the usual status. The long time limit keeps the clock out of this test.
    auto r = fetch_page(server.url("/grande"), "teste", {.timeout_ms = 20'000, .max_bytes = 1000});
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ((*r)["status"], 200);
    EXPECT_EQ((*r)["text"], std::string(1000, 'a'));
}

TEST(FetchPage, GivesUpAtTheTimeLimit) {
    PageServer server;
    const auto start = std::chrono::steady_clock::now();
    auto r = fetch_page(server.url("/lenta"), "teste", {.timeout_ms = 300, .max_bytes = 1000});
    EXPECT_FALSE(r);
    // The first letter is left out so that "Timed out" and "timed out" both match.
    EXPECT_NE(r.error().find("imed out"), std::string::npos) << r.error();
    // Measured while the server still sleeps; its destructor, which waits for the page to end,
    // runs only after this check.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1200));
}

TEST(FetchPage, RefusesOtherSchemes) {
    // The empty address has no scheme at all and gets the same message as the foreign ones.
    for (const char* url : {"ftp://127.0.0.1/x", "file:///etc/passwd", "gopher://x", "javascript:1", ""}) {
        auto r = fetch_page(url, "teste");
        ASSERT_FALSE(r) << url;
        EXPECT_EQ(r.error(), "URL inválido: tem de começar por http:// ou https://");
    }
}

TEST(FetchPage, IsACommandOfTheMainWindowOnly) {
    PageServer server;
    auto app = vebo::make_test_app();
    auto ok = vebo::call(*app, "code_fetch_url", {{"url", server.url("/agente")}});
    ASSERT_TRUE(ok.ok) << ok.error;
    // rfind from position 0 only tests the beginning, so the part of the user agent after "http"
    // is left open.
    EXPECT_EQ(ok.value["text"].get<std::string>().rfind("VeboCode/0.1 (+http", 0), 0u);
    // The arguments are the ones that just worked, so only the caller's label can be the cause of
    // this refusal.
    auto refused = vebo::call(*app, "code_fetch_url", {{"url", server.url("/agente")}}, "work-1");
    EXPECT_EQ(refused.error, "VeboWork browser has no app command access");
    EXPECT_EQ(vebo::call(*app, "code_fetch_url", json::object()).error,
              "invalid args `url` for command `code_fetch_url`: command code_fetch_url missing required key url");
}

}  // namespace
