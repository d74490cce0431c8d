// Calls a command through the guard and dispatcher and waits for its one answer.
#pragma once

#include <chrono>
#include <future>
#include <memory>
#include <string>

#include "lib/commands.hpp"

namespace vebo {

struct Answer {
    bool ok = false;
    json value;            // the reply, when ok and JSON
    Bytes bytes;           // the reply, when ok and raw bytes
    bool is_bytes = false;
    std::string error;     // the failure text, when not ok
};

inline std::future<Answer> call_async(App& app, const std::string& name, json args, const std::string& label = "main",
                                      std::function<Channel(std::uint64_t)> open_channel = {}) {
    auto promise = std::make_shared<std::promise<Answer>>();
    auto future = promise->get_future();
    auto responder = std::make_shared<Responder>([promise](Result<Reply> r) {
        Answer a;
        a.ok = r.ok();
        if (!r.ok()) {
            a.error = r.error();
        } else if (auto* j = std::get_if<json>(&*r)) {
            a.value = *j;
        } else {
            a.is_bytes = true;
            a.bytes = std::get<Bytes>(*r);
        }
        promise->set_value(std::move(a));
    });
    handle_command(app, Call{name, std::move(args), Caller{label}, responder, std::move(open_channel)});
    return future;
}

inline Answer call(App& app, const std::string& name, json args, const std::string& label = "main",
                   std::function<Channel(std::uint64_t)> open_channel = {}) {
    auto f = call_async(app, name, std::move(args), label, std::move(open_channel));
    if (f.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        Answer a;
        a.error = "no answer within 30 s";
        return a;
    }
    return f.get();
}

}  // namespace vebo
