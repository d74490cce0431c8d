#include "host/gtk/default_handler.hpp"

#include <fcntl.h>
#include <gio/gdesktopappinfo.h>
#include <glib-unix.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace vebo {

namespace {

constexpr std::size_t kKeptOutput = 2048;

// One launch, answered once: by the handler's end or by the time limit, whichever comes
// first. Each GLib source that needs it holds a reference.
struct Launch {
    std::function<void(Result<json>)> done;
    std::string handler;  // its name as the desktop shows it
    std::string output;   // the end of what it wrote on its error output
    int output_fd = -1;
    int spawned = 0;
    bool answered = false;

    ~Launch() {
        if (output_fd >= 0) close(output_fd);
    }

    void answer(Result<json> outcome) {
        if (answered) return;
        answered = true;
        done(std::move(outcome));
    }

    // Takes in what waits in the pipe without blocking; false once the pipe has ended.
    // Reading goes on after the answer, so a browser that writes there never meets a
    // closed pipe.
    bool drain() {
        char buffer[1024];
        for (;;) {
            const ssize_t n = read(output_fd, buffer, sizeof buffer);
            if (n > 0) {
                output.append(buffer, static_cast<std::size_t>(n));
                if (output.size() > kKeptOutput) output.erase(0, output.size() - kKeptOutput);
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else {
                return n < 0 && errno == EAGAIN;
            }
        }
    }
};

using LaunchRef = std::shared_ptr<Launch>;

gpointer hold(const LaunchRef& launch) { return new LaunchRef(launch); }
void release(gpointer data) { delete static_cast<LaunchRef*>(data); }
Launch& launch_of(gpointer data) { return **static_cast<LaunchRef*>(data); }

// The last line with something on it, without its surrounding blanks.
std::string last_line(std::string text) {
    const char* blanks = " \t\r\n";
    text.erase(text.find_last_not_of(blanks) + 1);
    text.erase(0, text.find_last_of('\n') + 1);
    text.erase(0, text.find_first_not_of(blanks));
    return text;
}

std::string ending(int wait_status) {
    if (WIFEXITED(wait_status)) return "exit status " + std::to_string(WEXITSTATUS(wait_status));
    if (WIFSIGNALED(wait_status)) return std::string("ended by ") + strsignal(WTERMSIG(wait_status));
    return "ended abnormally";
}

void on_exit(GPid pid, gint status, gpointer data) {
    Launch& launch = launch_of(data);
    g_spawn_close_pid(pid);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return launch.answer(json(nullptr));
    // It has ended, so all it wrote is in the pipe already.
    if (launch.output_fd >= 0) launch.drain();
    const std::string said = last_line(launch.output);
    launch.answer(Err{launch.handler + " could not open the address (" + ending(status) + ")" +
                      (said.empty() ? "" : ": " + said)});
}

gboolean on_output(gint, GIOCondition, gpointer data) {
    Launch& launch = launch_of(data);
    if (launch.drain()) return G_SOURCE_CONTINUE;
    close(launch.output_fd);
    launch.output_fd = -1;
    return G_SOURCE_REMOVE;
}

gboolean on_time_limit(gpointer data) {
    launch_of(data).answer(json(nullptr));
    return G_SOURCE_REMOVE;
}

void on_spawned(GDesktopAppInfo*, GPid pid, gpointer data) {
    const LaunchRef& launch = *static_cast<LaunchRef*>(data);
    ++launch->spawned;
    g_child_watch_add_full(G_PRIORITY_DEFAULT, pid, on_exit, hold(launch), release);
}

}  // namespace

void open_with_default_handler(const std::string& uri, std::function<void(Result<json>)> done) {
    char* scheme = g_uri_parse_scheme(uri.c_str());
    GAppInfo* info = scheme ? g_app_info_get_default_for_uri_scheme(scheme) : nullptr;
    if (!info || !G_IS_DESKTOP_APP_INFO(info)) {
        done(Err{std::string("no application on this desktop opens ") + (scheme ? scheme : "such") + ": addresses"});
        g_free(scheme);
        if (info) g_object_unref(info);
        return;
    }
    g_free(scheme);

    auto launch = std::make_shared<Launch>();
    launch->done = std::move(done);
    launch->handler = g_app_info_get_name(info);
    int pipe[2];
    GError* error = nullptr;
    if (g_unix_open_pipe(pipe, FD_CLOEXEC, &error)) {
        g_unix_set_fd_nonblocking(pipe[0], TRUE, nullptr);
        launch->output_fd = pipe[0];
        GList uris = {const_cast<char*>(uri.c_str()), nullptr, nullptr};
        // The handler's exit status is ours to collect (the child watch does).
        g_desktop_app_info_launch_uris_as_manager_with_fds(
            G_DESKTOP_APP_INFO(info), &uris, nullptr, GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD),
            nullptr, nullptr, on_spawned, &launch, -1, -1, pipe[1], &error);
        close(pipe[1]);
    }
    g_object_unref(info);
    if (error) {
        launch->answer(Err{launch->handler + " could not be started: " + error->message});
        g_error_free(error);
        return;
    }
    // Started through D-Bus rather than as a process of ours: nothing to wait for.
    if (launch->spawned == 0) return launch->answer(json(nullptr));
    g_unix_fd_add_full(G_PRIORITY_DEFAULT, launch->output_fd, GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR), on_output,
                       hold(launch), release);
    g_timeout_add_full(G_PRIORITY_DEFAULT, kHandlerStartLimitMs, on_time_limit, hold(launch), release);
}

}  // namespace vebo
