// The program's own commands: one registry of 24 names, the guard that keeps task-browser
// windows out, and the dispatcher that reads arguments and runs each body on its thread.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "host/app.hpp"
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

struct CommandCall {
    std::string name;
    json args;
    Caller caller;
    std::shared_ptr<Responder> responder;
    // Turns a channel id found in the arguments into a channel to the calling page.
    std::function<Channel(std::uint64_t)> open_channel;
};

inline constexpr const char* kWorkWindowRefusal = "VeboWork browser has no app command access";

// Refuses calls from "work-…" windows, hands every other call to the dispatcher.
// Returns whether the call was handled.
bool invoke_guard(App& app, CommandCall call);
// Returns whether the name is one of the 24; when true the call is or will be answered.
bool invoke_dispatch(App& app, CommandCall call);
// The framework's failure for a name outside the registry.
std::string command_not_found(const std::string& name);

// Runs one call from the page: guard, dispatcher, and the not-found failure.
void handle_command(App& app, CommandCall call);

}  // namespace vebo
