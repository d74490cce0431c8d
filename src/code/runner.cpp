/*
 * Starts a shell command and polls it until it exits, is cancelled or runs out of time, then
 * gathers its two output streams and exit code into one result. A run's cancel flag is shared
 * through the `runs` map, guarded by `runs_mu`: one caller sets it while the polling loop reads
 * it. The id is registered before the run and erased after it.
 */
#include "code/runner.hpp"

#include <unistd.h>

#include <algorithm>

#include "base/process.hpp"
#include "base/text.hpp"
#include "code/capture.hpp"
#include "code/user_path.hpp"

namespace vebo {

json CodeCommandOutput::to_json() const {
    json out = json::object();
    out["code"] = code;
    out["stdout"] = stdout_text;
    out["stderr"] = stderr_text;
    out["timedOut"] = timed_out;
    out["cancelled"] = cancelled;
    return out;
}

// Callers with the same id get the same flag, so a cancel that came first is already visible to
// the run. The flag is shared, so erasing the map entry leaves a holder's copy valid.
CancelFlag register_run(CodeState& state, const std::optional<std::string>& run_id) {
    if (!run_id) return std::make_shared<std::atomic<bool>>(false);
    std::lock_guard lock(state.runs_mu);
    auto& flag = state.runs[*run_id];
    if (!flag) flag = std::make_shared<std::atomic<bool>>(false);
    return flag;
}

void finish_run(CodeState& state, const std::optional<std::string>& run_id) {
    if (!run_id) return;
    std::lock_guard lock(state.runs_mu);
    state.runs.erase(*run_id);
}

void cancel_run(CodeState& state, const std::string& run_id) { register_run(state, run_id)->exchange(true); }

// For example, 0 becomes 1000 ms and 900000 becomes 600000 ms.
std::chrono::milliseconds clamp_timeout(std::optional<std::uint64_t> timeout_ms) {
    if (!timeout_ms) return std::chrono::milliseconds(120000);
    return std::chrono::milliseconds(std::clamp<std::uint64_t>(*timeout_ms, 1000, 600000));
}

namespace {

// The login profile runs again in the command's shell and may put "." back in PATH: once it
// has, keep only absolute entries. On the command's own first line, so bash's line numbers in
// its messages stay those of the command.
std::string absolute_path_prelude() {
    // With PATH=".:/usr/bin:bin:/bin" this leaves "/usr/bin:/bin". `set -f` keeps an entry with a
    // wildcard from expanding, and the substitution's subshell keeps it and IFS away from the
    // command.
    return std::string("PATH=$(set -f; IFS=:; p=; for d in $PATH; do case $d in (/*) p=$p${p:+:}$d;; esac; done; "
                       "printf %s \"${p:-") +
           kFallbackPath + "}\"); export PATH; ";
}

}  // namespace

Result<CodeCommandOutput> run_confined(const std::string& program, const std::string& folder,
                                       const std::string& command, std::chrono::milliseconds limit,
                                       const CancelFlag& cancel, GitHooks hooks) {
    CodeCommandOutput result;
    if (cancel->load()) {
        result.cancelled = true;
        return result;
    }

    SpawnSpec spec;
    spec.program = program;
    spec.args = {"-lc", absolute_path_prelude() + command};
    spec.cwd = folder;
    // Finding the PATH may run a shell probe the first time; the deadline is set later, so that
    // wait does not use up `limit`.
    spec.env = command_environment(current_environment(), command_path(), hooks);

    int out[2], err[2];
    if (int e = make_pipe(out)) return Err{os_error_text(e)};
    if (int e = make_pipe(err)) {
        close(out[0]);
        close(out[1]);
        return Err{os_error_text(e)};
    }
    spec.stdout_fd = out[1];
    spec.stderr_fd = err[1];
    auto pid = spawn_process(spec);
    // The parent must drop its write ends, or the readers would not see end of file when the child
    // closes its own.
    close(out[1]);
    close(err[1]);
    if (!pid) {
        close(out[0]);
        close(err[0]);
        return Err{pid.error()};
    }
    Capture out_capture = Capture::start(out[0]);
    Capture err_capture = Capture::start(err[0]);

    ExitWatch watch(*pid);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::optional<int> status;
    for (;;) {
        int st = 0, e = 0;
        ChildState state = poll_child(*pid, st, e);
        if (state == ChildState::Failed) {
            kill_tree(*pid);
            return Err{os_error_text(e)};
        }
        // Exit is tested before cancellation and the deadline, so a command that has already ended
        // keeps its own status.
        if (state == ChildState::Exited) {
            status = st;
            break;
        }
        if (cancel->load()) {
            kill_tree(*pid);
            status = wait_child(*pid);
            result.cancelled = true;
            break;
        }
        auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            kill_tree(*pid);
            status = wait_child(*pid);
            result.timed_out = true;
            break;
        }
        // Cancellation and the deadline are seen within 20 ms; an exit at once.
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
        watch.wait(std::min(std::chrono::milliseconds(20), left));
    }

    result.stdout_text = out_capture.finish(std::chrono::seconds(1));
    result.stderr_text = err_capture.finish(std::chrono::seconds(1));
    result.code = exit_code(status);
    return result;
}

}  // namespace vebo
