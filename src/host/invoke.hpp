// What every call from a page is handed as, a program command or a plugin command alike:
// the calling window, the arguments with their reader, and the responder that settles
// the page's promise.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/channel.hpp"
#include "host/result.hpp"

namespace vebo {

// The web view a call came from.
struct Caller {
    std::string label;
};

// Answers one call exactly once; later answers are dropped. A responder dropped without
// an answer answers with a failure, so the page's promise always settles.
class Responder {
public:
    using Sink = std::function<void(Result<Reply>)>;
    explicit Responder(Sink sink) : sink_(std::move(sink)) {}
    ~Responder();
    Responder(const Responder&) = delete;
    Responder& operator=(const Responder&) = delete;

    bool answer(Result<Reply> outcome);
    bool answered() const { return done_.load(); }

private:
    Sink sink_;
    std::atomic<bool> done_{false};
};

// One call. For a plugin command `command` is the part after the bar ("minimize" of
// "plugin:window|minimize"); the plugin's name only routes it.
struct Call {
    std::string command;
    json args;
    Caller caller;
    std::shared_ptr<Responder> responder;
    // Turns a channel id found in the arguments into a channel to the calling page.
    std::function<Channel(std::uint64_t)> open_channel;
};

// Reads arguments by key in the order a body takes them. The first failure is kept and
// every later read is skipped, so the call fails naming the first bad key.
class Args {
public:
    explicit Args(const Call& call) : call_(call) {}

    std::string str(const char* key);
    std::optional<std::string> opt_str(const char* key);
    std::uint64_t uint(const char* key);
    std::optional<std::uint64_t> opt_uint(const char* key);
    bool boolean(const char* key);
    // False when absent or null.
    bool opt_bool(const char* key);
    std::vector<std::string> str_list(const char* key);
    // Raw bytes sent by the page as { "bytes": "<base64>" }.
    std::vector<std::uint8_t> bytes(const char* key);
    Channel channel(const char* key);

    bool failed() const { return error_.has_value(); }
    Err error() const { return *error_; }

private:
    const json* find(const char* key);
    std::optional<std::uint64_t> read_uint(const char* key, const json& v);
    void missing(const char* key);
    void wrong(const char* key, const std::string& expected);
    void fail(const char* key, const std::string& reason);

    const Call& call_;
    std::optional<Err> error_;
};

}  // namespace vebo
