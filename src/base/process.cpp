/*
 * Starts child processes with posix_spawn, then waits for them, polls them or kills them. Each
 * child leads its own process group, which is what lets kill_tree reach its descendants in that
 * group by the same pid. Some of the waiting functions reap the child and others only look, so a
 * caller must reap exactly once and signal the pid only before that.
 */
#include "base/process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <thread>

#include "base/text.hpp"

extern char** environ;

namespace vebo {

namespace {

// The pointers borrow from `items`, which must stay alive and unchanged until the spawn returns.
// The closing null is what ends an argument or environment list.
std::vector<char*> c_strings(const std::vector<std::string>& items) {
    std::vector<char*> out;
    out.reserve(items.size() + 1);
    for (const auto& s : items) out.push_back(const_cast<char*>(s.c_str()));
    out.push_back(nullptr);
    return out;
}

// Holds the attribute and file-action objects for one spawn and frees them after.
struct SpawnSetup {
    posix_spawnattr_t attr;
    posix_spawn_file_actions_t actions;
    SpawnSetup() {
        posix_spawnattr_init(&attr);
        posix_spawn_file_actions_init(&actions);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attr);
    }
};

// A negative descriptor means that the output is discarded.
int place_output(posix_spawn_file_actions_t* actions, int fd, int target) {
    if (fd < 0) return posix_spawn_file_actions_addopen(actions, target, "/dev/null", O_WRONLY, 0);
    return posix_spawn_file_actions_adddup2(actions, fd, target);
}

// The command line that runs the program: as it is, or through util-linux's prlimit, which sets
// the limits on itself and then executes the program (posix_spawn has no way to set them, and
// no code of ours may run between fork and exec in a process with many threads).
std::vector<std::string> command_line(const SpawnSpec& spec) {
    std::vector<std::string> argv;
    if (spec.max_address_space || spec.max_cpu_seconds) {
        argv = {"/usr/bin/prlimit", "--core=0"};
        if (spec.max_address_space) argv.push_back("--as=" + std::to_string(spec.max_address_space));
        // SIGXCPU at the soft limit, SIGKILL a second later should the program catch it.
        if (spec.max_cpu_seconds) {
            // A limit of 5 seconds becomes "--cpu=5:6".
            argv.push_back("--cpu=" + std::to_string(spec.max_cpu_seconds) + ":" + std::to_string(spec.max_cpu_seconds + 1));
        }
        // Ends prlimit's own options, so the program's arguments are not taken for them.
        argv.push_back("--");
    }
    argv.push_back(spec.program);
    argv.insert(argv.end(), spec.args.begin(), spec.args.end());
    return argv;
}

}  // namespace

Result<pid_t> spawn_process(const SpawnSpec& spec) {
    SpawnSetup s;
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    // Both choices make the child's group id equal to its pid.
    flags |= spec.new_session ? POSIX_SPAWN_SETSID : POSIX_SPAWN_SETPGROUP;
    int err = posix_spawnattr_setflags(&s.attr, flags);
    if (!err) err = posix_spawnattr_setsigmask(&s.attr, &none);
    // Ignored signals survive exec: the child must not inherit our ignored SIGPIPE.
    if (!err) err = posix_spawnattr_setsigdefault(&s.attr, &all);
    if (!err && !spec.new_session) err = posix_spawnattr_setpgroup(&s.attr, 0);
    if (!err) err = posix_spawn_file_actions_addopen(&s.actions, 0, "/dev/null", O_RDONLY, 0);
    if (!err) err = place_output(&s.actions, spec.stdout_fd, 1);
    if (!err) err = place_output(&s.actions, spec.stderr_fd, 2);
    // Actions run in the order added, so these copies come after descriptors 0 to 2 are set, and
    // the change of folder comes last.
    for (auto [from, to] : spec.extra) {
        if (!err) err = posix_spawn_file_actions_adddup2(&s.actions, from, to);
    }
    if (!err && spec.cwd) err = posix_spawn_file_actions_addchdir_np(&s.actions, spec.cwd->c_str());
    if (err) return Err{os_error_text(err)};

    // Kept in a named variable because argv points into its strings.
    const std::vector<std::string> argv_s = command_line(spec);
    auto argv = c_strings(argv_s);
    std::vector<char*> envp;
    if (spec.env) envp = c_strings(*spec.env);
    pid_t pid = -1;
    // The error is the return value, not errno. PATH is not searched. With limits set, the program
    // started here is prlimit, so a missing target shows up as an exit status and not as an error.
    err = posix_spawn(&pid, argv_s.front().c_str(), &s.actions, &s.attr, argv.data(), spec.env ? envp.data() : environ);
    if (err) return Err{os_error_text(err)};
    return pid;
}

// Close-on-exec keeps both ends out of unrelated children; the dup2 actions give the intended
// child copies without that flag.
int make_pipe(int fds[2]) { return pipe2(fds, O_CLOEXEC) == 0 ? 0 : errno; }

void kill_tree(pid_t pid) {
    // Zero would signal the caller's own group, and -1 every process it may signal.
    if (pid <= 0) return;
    (void)kill(-pid, SIGKILL);
    (void)kill(pid, SIGKILL);
}

ChildState poll_child(pid_t pid, int& status, int& err) {
    for (;;) {
        pid_t r = waitpid(pid, &status, WNOHANG);
        // This reaps the child: the pid may be reused afterwards and must not be waited for again.
        if (r == pid) return ChildState::Exited;
        if (r == 0) return ChildState::Running;
        if (errno == EINTR) continue;
        err = errno;
        return ChildState::Failed;
    }
}

bool has_exited(pid_t pid) {
    siginfo_t info{};
    for (;;) {
        // WNOWAIT leaves the child to be reaped later. A child still running also returns 0, but
        // with si_pid left at zero.
        if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0) return info.si_pid == pid;
        if (errno != EINTR) return false;
    }
}

std::optional<int> wait_child(pid_t pid) {
    int status = 0;
    for (;;) {
        if (waitpid(pid, &status, 0) == pid) return status;
        if (errno != EINTR) return std::nullopt;
    }
}

int exit_code(std::optional<int> status) {
    // Death by a signal and a missing status both give -1.
    return status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
}

// Where the call fails, the descriptor is -1 and wait falls back to sleeping.
ExitWatch::ExitWatch(pid_t pid) : pidfd_(static_cast<int>(syscall(SYS_pidfd_open, pid, 0))) {}

ExitWatch::~ExitWatch() {
    if (pidfd_ >= 0) close(pidfd_);
}

// Returns early once the process ends, but neither reaps it nor says why it returned, so the
// caller checks afterwards. The fallback sleeps the full limit.
void ExitWatch::wait(std::chrono::milliseconds limit) const {
    if (limit.count() <= 0) return;
    if (pidfd_ < 0) {
        std::this_thread::sleep_for(limit);
        return;
    }
    pollfd p{pidfd_, POLLIN, 0};
    (void)poll(&p, 1, static_cast<int>(std::min<long long>(limit.count(), INT_MAX)));
}

}  // namespace vebo
