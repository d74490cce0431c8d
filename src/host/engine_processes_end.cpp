#include "host/engine_processes_end.hpp"

#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "host/process_tree.hpp"

namespace vebo {

namespace {

// Process handles, so a number the system gives to a newer process is never signalled.
int pidfd_of(pid_t pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }

void signal_pidfd(int fd, int sig) { syscall(SYS_pidfd_send_signal, fd, sig, nullptr, 0); }

// In the forked process only what a signal handler may do: no allocation, no lock.
[[noreturn]] void kill_later(const int* fds, std::size_t count, std::chrono::milliseconds grace) {
    // Everything else inherited is closed: a connection kept open here would keep the network
    // process waiting for the app for the whole grace.
    int from = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (fds[i] > from) syscall(SYS_close_range, from, fds[i] - 1, 0);
        from = fds[i] + 1;
    }
    syscall(SYS_close_range, from, UINT_MAX, 0);
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(grace);
    timespec wait{static_cast<time_t>(seconds.count()),
                  static_cast<long>(std::chrono::duration_cast<std::chrono::nanoseconds>(grace - seconds).count())};
    while (nanosleep(&wait, &wait) != 0) {
    }
    for (std::size_t i = 0; i < count; ++i) signal_pidfd(fds[i], SIGKILL);
    _exit(0);
}

}  // namespace

void end_engine_processes_at_exit(std::chrono::milliseconds grace) {
    std::vector<int> later;
    for (pid_t pid : engine_processes_of(getpid())) {
        if (process_name(pid).starts_with("WebKitWebProces")) {
            kill(pid, SIGKILL);
            continue;
        }
        const int fd = pidfd_of(pid);
        if (fd >= 0) later.push_back(fd);
    }
    if (later.empty()) return;
    std::sort(later.begin(), later.end());
    // Twice forked, so the one left behind is nobody's child to reap, also after a restart.
    const pid_t child = fork();
    if (child == 0) {
        if (fork() == 0) kill_later(later.data(), later.size(), grace);
        _exit(0);
    }
    if (child > 0) waitpid(child, nullptr, 0);
    for (int fd : later) close(fd);
}

}  // namespace vebo
