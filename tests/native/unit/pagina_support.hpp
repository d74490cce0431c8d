// What a page would receive on a headless browser's channel, for tests.
#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/channel.hpp"
#include "support/call.hpp"

namespace vebo {

class Inbox : public std::enable_shared_from_this<Inbox> {
public:
    static std::shared_ptr<Inbox> make() { return std::make_shared<Inbox>(); }

    // For `call`: every channel id opens a channel into this inbox.
    std::function<Channel(std::uint64_t)> opener() {
        auto self = shared_from_this();
        return [self](std::uint64_t id) {
            return Channel(id, [self](const json& m) {
                std::lock_guard lock(self->mu_);
                self->messages_.push_back(m.is_string() ? m.get<std::string>() : "(not a string) " + m.dump());
                self->cv_.notify_all();
                return true;
            });
        };
    }
    // The first message (from index `from` on) that contains `needle`, or "" after `limit`.
    std::string wait_for(const std::string& needle, std::chrono::milliseconds limit = std::chrono::seconds(10),
                         std::size_t from = 0) {
        std::unique_lock lock(mu_);
        std::string found;
        cv_.wait_for(lock, limit, [&] {
            for (std::size_t i = from; i < messages_.size(); ++i) {
                if (messages_[i].find(needle) != std::string::npos) return found = messages_[i], true;
            }
            return false;
        });
        return found;
    }
    std::vector<std::string> messages() {
        std::lock_guard lock(mu_);
        return messages_;
    }

private:
    std::mutex mu_;
    std::condition_variable cv_;
    std::vector<std::string> messages_;
};

inline Answer open_browser(App& app, const std::shared_ptr<Inbox>& inbox) {
    return call(app, "code_browser_open", {{"onMessage", {{"__channel", 7u}}}}, "main", inbox->opener());
}

// A running browser's id, or "" with the failure recorded.
inline std::string open_browser_id(App& app, const std::shared_ptr<Inbox>& inbox) {
    auto opened = open_browser(app, inbox);
    EXPECT_TRUE(opened.ok) << opened.error;
    return opened.ok ? opened.value.get<std::string>() : "";
}

inline std::filesystem::path profile_of(const std::string& id) {
    return std::filesystem::temp_directory_path() / ("vebochat-pagina-" + id);
}

// Whether `path` is gone within a few seconds (a closed browser's folder goes on a
// thread of its own).
inline bool goes_away(const std::filesystem::path& path) {
    for (int i = 0; i < 100 && std::filesystem::exists(path); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return !std::filesystem::exists(path);
}

}  // namespace vebo
