// Starting and stopping child processes safely from a process with many threads:
// posix_spawn (no code of ours runs between fork and exec), every descriptor of ours
// close-on-exec, and children with default signal handling and an empty signal mask.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/result.hpp"

namespace vebo {

struct SpawnSpec {
    std::string program;
    std::vector<std::string> args;  // after argv[0], which is the program
    std::optional<std::string> cwd;
    std::optional<std::vector<std::string>> env;  // "NAME=value"; nothing: inherited
    int stdout_fd = -1;                           // -1: the null device
    int stderr_fd = -1;
    // Extra descriptors for the child: (ours, the number it gets). Ours must not be
    // 0 to 4, so that no placement overwrites another's source.
    std::vector<std::pair<int, int>> extra;
    // A new session (no controlling terminal) rather than only a new process group.
    bool new_session = false;
    // Limits the child sets on itself before the program starts (0: none): its address space
    // in bytes and its processor time in seconds. Past either the kernel ends it; it writes
    // no core file.
    std::uint64_t max_address_space = 0;
    unsigned max_cpu_seconds = 0;
};

// The child's process id, which also names its own process group; or the system's
// error text.
Result<pid_t> spawn_process(const SpawnSpec& spec);

// Two ends of a pipe, both close-on-exec. Returns 0 or the error number.
int make_pipe(int fds[2]);

// SIGKILL to the child's whole process group, then to the child itself; errors ignored.
void kill_tree(pid_t pid);

enum class ChildState { Running, Exited, Failed };
// Reaps the child when it has ended, without blocking; `status` gets its wait status,
// or `err` the error number when the query failed.
ChildState poll_child(pid_t pid, int& status, int& err);
// Whether the child has ended, leaving it unreaped so that its process id (and the id
// of its group) cannot be reused meanwhile. A failed query counts as not yet.
bool has_exited(pid_t pid);
// Waits for the child to end and reaps it; its wait status, or nothing.
std::optional<int> wait_child(pid_t pid);
// The exit code of a normal exit, else -1.
int exit_code(std::optional<int> status);

// Sleeps up to `limit`, waking early when the child ends (through a pidfd when the
// kernel offers one), so a short command is not held back by the polling interval.
class ExitWatch {
public:
    explicit ExitWatch(pid_t pid);
    ~ExitWatch();
    ExitWatch(const ExitWatch&) = delete;
    ExitWatch& operator=(const ExitWatch&) = delete;
    void wait(std::chrono::milliseconds limit) const;

private:
    int pidfd_ = -1;
};

}  // namespace vebo
