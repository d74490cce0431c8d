// Runs one shell command line in a project folder: its own process group, output kept
// per stream, a time limit and cancellation, the whole group killed when it is stopped.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "code/code_state.hpp"
#include "code/command_env.hpp"
#include "host/result.hpp"

namespace vebo {

struct CodeCommandOutput {
    int code = -1;  // exit status of a normal exit, else -1
    std::string stdout_text;
    std::string stderr_text;
    bool timed_out = false;
    bool cancelled = false;

    json to_json() const;  // keys code, stdout, stderr, timedOut, cancelled, in that order
};

// The run's cancel flag: with an id, the shared entry of `runs` (made when missing);
// without, a flag of its own that nothing can set.
CancelFlag register_run(CodeState& state, const std::optional<std::string>& run_id);
void finish_run(CodeState& state, const std::optional<std::string>& run_id);
// Sets the flag of `run_id`, registering it first so that a run not started yet is
// stopped before it starts.
void cancel_run(CodeState& state, const std::string& run_id);

// 120 s when absent; otherwise clamped to 1 s … 600 s.
std::chrono::milliseconds clamp_timeout(std::optional<std::uint64_t> timeout_ms);

// Runs `program -lc command` in `folder`, programs looked up in absolute folders only and git's
// hooks as `hooks` says; blocks until it ends, is cancelled or times out.
Result<CodeCommandOutput> run_confined(const std::string& program, const std::string& folder,
                                       const std::string& command, std::chrono::milliseconds limit,
                                       const CancelFlag& cancel, GitHooks hooks = GitHooks::Off);

}  // namespace vebo
