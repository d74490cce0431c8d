// One headless browser process driven over the DevTools pipe: commands go to its
// descriptor 3 and answers come from its descriptor 4, each message ended by a NUL byte.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <variant>

#include "host/channel.hpp"
#include "host/result.hpp"

namespace vebo {

inline constexpr const char* kClosedMessage = R"({"__fechado":"o browser terminou"})";
// A message from the browser longer than this (with no NUL yet) is dropped whole.
inline constexpr std::size_t kMaxMessage = 64u * 1024 * 1024;
// How long one write may wait for a browser that stopped reading its pipe.
inline constexpr std::chrono::milliseconds kWriteLimit{5000};

// One running browser.
struct Vivo {
    std::string profile;  // its temporary profile folder
    pid_t child = -1;     // also the id of its process group

    // Writes to the command pipe; `input` is -1 once closed. `stalled` is set when a
    // write gave up part-way, since the next message would be read as its tail.
    std::mutex write_mu;
    int input = -1;
    bool stalled = false;

    Vivo() = default;
    Vivo(const Vivo&) = delete;
    Vivo& operator=(const Vivo&) = delete;
    ~Vivo();
};

// Starts the browser on its pipes with the profile folder, and a reader thread that
// forwards each message on `channel`, then the closed message when the pipe ends.
Result<std::shared_ptr<Vivo>> lancar(const std::string& browser, const std::string& profile, Channel channel);

// Writes `text` and a NUL, whole; gives the system's error text otherwise.
Result<std::monostate> enviar(Vivo& vivo, std::string_view text);

// For a browser already out of the map: asks it to close, closes its pipe, and on a
// thread of its own gives it 1.5 s before killing its group, reaping it and removing
// its profile folder.
void fechar(std::shared_ptr<Vivo> vivo);

}  // namespace vebo
