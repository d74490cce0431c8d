/*
 * Finds the user's PATH by running their login shell and picking the value out of its output, then
 * joins it with the application's own PATH. The probe's outcome is kept for the life of the
 * process, while the merge is done again on each call. Every failure of the probe ends as "no
 * value", which leaves the merge with the application's entries or the fallback.
 */
#include "code/user_path.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>
#include <unordered_set>
#include <vector>

#include "base/paths.hpp"
#include "base/process.hpp"
#include "base/text.hpp"
#include "code/capture.hpp"

namespace vebo {

namespace {

bool usable_shell(const char* path) {
    return path && *path == '/' && is_valid_utf8(path) && is_regular_file(path);
}

std::string_view app_path_env() {
    const char* p = std::getenv("PATH");
    return p && is_valid_utf8(p) ? std::string_view(p) : std::string_view();
}

}  // namespace

std::string login_shell() {
    const char* env = std::getenv("SHELL");
    if (usable_shell(env)) return env;
    // `buf` holds the strings `pw` points to, so the shell is copied into the returned string
    // before it goes. A missing user gives 0 with `found` null, hence both tests.
    std::vector<char> buf(16384);
    passwd pw;
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && usable_shell(found->pw_shell)) {
        return found->pw_shell;
    }
    return "/bin/bash";
}

// Start-up files may print text of their own, so the last marker counts:
// "hello\n__VEBO_PATH__/usr/bin:/bin\r\n" gives "/usr/bin:/bin".
std::optional<std::string> marked_path(std::string_view output) {
    std::size_t at = output.rfind(kPathMarker);
    if (at == std::string_view::npos) return std::nullopt;
    std::string_view rest = output.substr(at + std::string_view(kPathMarker).size());
    if (std::size_t nl = rest.find('\n'); nl != std::string_view::npos) {
        rest = rest.substr(0, nl);
        if (!rest.empty() && rest.back() == '\r') rest.remove_suffix(1);
    }
    if (rest.empty()) return std::nullopt;
    rest = trim_unicode_space(rest);
    if (rest.find('/') == std::string_view::npos || rest.find('\0') != std::string_view::npos) return std::nullopt;
    return std::string(rest);
}

std::optional<std::string> resolve_user_path(const std::string& shell, std::chrono::milliseconds limit) {
    int out[2];
    if (make_pipe(out) != 0) return std::nullopt;
    SpawnSpec spec;
    spec.program = shell;
    // The leading newline separates the marker from any unfinished line the start-up files
    // printed.
    spec.args = {"-ilc", std::string("printf '\\n") + kPathMarker + "%s\\n' \"$PATH\""};
    spec.stdout_fd = out[1];
    // A session of its own: an interactive shell in a background group of a terminal
    // would be stopped the moment it touched that terminal.
    spec.new_session = true;
    auto pid = spawn_process(spec);
    close(out[1]);
    if (!pid) {
        close(out[0]);
        return std::nullopt;
    }
    Capture capture = Capture::start(out[0]);
    ExitWatch watch(*pid);
    auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int status = 0, err = 0;
        ChildState state = poll_child(*pid, status, err);
        // The exit status is not looked at: the marker in the output decides.
        if (state == ChildState::Exited) break;
        auto now = std::chrono::steady_clock::now();
        if (state == ChildState::Failed || now >= deadline) {
            kill_tree(*pid);
            if (state != ChildState::Failed) wait_child(*pid);
            return std::nullopt;
        }
        // The cast rounds down, so 1 ms is added: with 0.4 ms left the wait is 1 ms, not a busy
        // loop of zero waits.
        watch.wait(std::min(std::chrono::milliseconds(25),
                            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now) +
                                std::chrono::milliseconds(1)));
    }
    return marked_path(capture.finish(std::chrono::milliseconds(200)));
}

// "/a:.:/b" and "/b:/c" give "/a:/b:/c". `seen` holds views into the two arguments, which outlive
// it.
std::string merge_paths(std::string_view login_path, std::string_view app_path) {
    std::unordered_set<std::string_view> seen;
    std::string merged;
    for (std::string_view list : {login_path, app_path}) {
        std::size_t i = 0;
        // `<=` admits one last empty entry after a trailing colon, which the "/" test drops.
        while (i <= list.size()) {
            std::size_t end = list.find(':', i);
            if (end == std::string_view::npos) end = list.size();
            std::string_view entry = list.substr(i, end - i);
            if (entry.starts_with('/') && seen.insert(entry).second) {
                if (!merged.empty()) merged += ':';
                merged.append(entry);
            }
            i = end + 1;
        }
    }
    return merged.empty() ? kFallbackPath : merged;
}

// A failed probe is cached too, so it is not tried again in this process.
const std::optional<std::string>& user_path() {
    // A function-local static is initialised once; concurrent first callers wait for it.
    static const std::optional<std::string> cached = resolve_user_path(login_shell());
    return cached;
}

std::string command_path() {
    const auto& login = user_path();
    return merge_paths(login.value_or(""), app_path_env());
}

}  // namespace vebo
