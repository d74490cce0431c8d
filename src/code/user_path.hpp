// The PATH of the user's login shell: asked once per process, then merged in front of
// the application's own PATH for every command, so tools set up in start-up files are found.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace vebo {

inline constexpr const char* kPathMarker = "__VEBO_PATH__";

// $SHELL when it is an absolute path to a regular file, else the password database's
// shell on the same terms, else /bin/bash.
std::string login_shell();

// Runs `shell` as an interactive login shell that prints the marker and its PATH, and
// reads the value back; nothing when anything fails or the shell overruns `limit`.
std::optional<std::string> resolve_user_path(const std::string& shell,
                                             std::chrono::milliseconds limit = std::chrono::seconds(5));

// The value after the last marker in the probe's output, up to the end of its line,
// trimmed; nothing unless it holds a "/" and no NUL.
std::optional<std::string> marked_path(std::string_view output);

// Where programs are looked up when every PATH entry was dropped.
inline constexpr const char* kFallbackPath = "/usr/local/bin:/usr/bin:/bin";

// The login PATH's entries, then the application's, keeping only absolute ones, each once: a
// relative entry ("." or "node_modules/.bin") is looked up from the project folder, where a
// planted "git" or "ls" would run instead of the system's. The fallback when none is left.
std::string merge_paths(std::string_view login_path, std::string_view app_path);

// The cached login PATH: the first caller probes, callers meanwhile wait for its answer.
const std::optional<std::string>& user_path();

// PATH for a command: the merge of the login PATH (when known) and the application's.
std::string command_path();

}  // namespace vebo
