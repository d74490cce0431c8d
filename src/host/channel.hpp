// Native end of a streaming channel that the page created: messages reach the page in
// the order they were sent. A send fails once the page can no longer receive.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "host/result.hpp"

namespace vebo {

class Channel {
public:
    // `sink` delivers one message and answers false when the receiver is gone.
    using Sink = std::function<bool(const json&)>;

    Channel() = default;
    Channel(std::uint64_t id, Sink sink) : id_(id), sink_(std::make_shared<Sink>(std::move(sink))) {}

    std::uint64_t id() const { return id_; }
    bool send(const json& message) const { return sink_ && (*sink_)(message); }

private:
    std::uint64_t id_ = 0;
    std::shared_ptr<Sink> sink_;
};

}  // namespace vebo
