// A one-request-per-connection HTTP server on a loopback port, serving the pages a test
// puts there.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace vebo {

// Takes loopback connections on a thread of its own, one after another: it reads the request head,
// looks up the path, sends the page and closes. The test thread puts pages in and reads heads out
// through two maps under one mutex, which is not held during socket calls. The port is known when
// the constructor returns, so url() works at once, and the destructor ends and joins the thread.
class TinyServer {
public:
    struct Page {
        using Headers = std::vector<std::pair<std::string, std::string>>;
        Page(int status = 200, std::string body = {}, Headers headers = {}, bool sized = true, bool stalls = false)
            : status(status), body(std::move(body)), headers(std::move(headers)), sized(sized), stalls(stalls) {}
        int status;
        std::string body;
        Headers headers;  // sent before the body
        bool sized;       // with a Content-Length; without, the body ends where the connection does
        bool stalls;      // after the body, sends nothing more until the client goes
    };

    TinyServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // The zeroed port makes the kernel choose a free one, which getsockname then reports.
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(fd_, 16);
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        // Started in the body because the mutex and maps are declared after the thread and must
        // exist before serve() uses them.
        thread_ = std::thread([this] { serve(); });
    }
    ~TinyServer() {
        // Set before the shutdown that wakes accept, so the loop sees it and ends.
        stop_ = true;
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        thread_.join();
    }

    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    void put(const std::string& path, Page page) {
        std::lock_guard lock(mu_);
        pages_[path] = std::move(page);
    }
    // The head of the last request for `path` (request line and headers), or empty.
    std::string request_head(const std::string& path) {
        std::lock_guard lock(mu_);
        // Indexing adds an empty entry for an unseen path, so this writes to the map and needs the
        // lock.
        return heads_[path];
    }

private:
    void serve() {
        while (!stop_) {
            int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0) continue;
            std::string head;
            char buf[4096];
            while (head.find("\r\n\r\n") == std::string::npos) {
                ssize_t n = ::read(c, buf, sizeof buf);
                if (n <= 0) break;
                head.append(buf, static_cast<std::size_t>(n));
            }
            auto sp1 = head.find(' ');
            auto sp2 = head.find(' ', sp1 + 1);
            // "GET /a?x=1 HTTP/1.1" has its spaces at 3 and 10, giving the six characters
            // "/a?x=1"; the query is part of the key.
            std::string path = sp1 == std::string::npos ? "" : head.substr(sp1 + 1, sp2 - sp1 - 1);
            Page page{404, "not found"};
            {
                std::lock_guard lock(mu_);
                // Recorded before the reply and for unknown paths too, so a test can see that a
                // request arrived while its page stalls.
                heads_[path] = head;
                if (auto it = pages_.find(path); it != pages_.end()) page = it->second;
            }
            std::string reply = "HTTP/1.1 " + std::to_string(page.status) + " X\r\n";
            if (page.sized) reply += "Content-Length: " + std::to_string(page.body.size()) + "\r\n";
            reply += "Connection: close\r\n";
            for (const auto& [name, value] : page.headers) reply += name + ": " + value + "\r\n";
            reply += "\r\n" + page.body;
            // A write may take only part of the reply, so the rest is sent from where it stopped.
            for (std::size_t sent = 0; sent < reply.size();) {
                ssize_t n = ::write(c, reply.data() + sent, reply.size() - sent);
                if (n <= 0) break;
                sent += static_cast<std::size_t>(n);
            }
            char none;
            while (page.stalls && !stop_ && ::read(c, &none, 1) > 0) {
            }
            ::close(c);
        }
    }

    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex mu_;
    std::map<std::string, Page> pages_;
    std::map<std::string, std::string> heads_;
};

}  // namespace vebo
