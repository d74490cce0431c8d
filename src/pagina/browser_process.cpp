#include "pagina/browser_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <thread>
#include <vector>

#include "base/process.hpp"
#include "base/text.hpp"

namespace vebo {

namespace {

const std::vector<std::string> kBrowserFlags = {
    "--headless=new", "--remote-debugging-pipe", "", "--no-first-run", "--no-default-browser-check",
    "--disable-extensions", "--disable-background-networking", "--disable-sync", "--disable-component-update",
    "--mute-audio", "--hide-scrollbars", "--disable-background-timer-throttling",
    "--disable-backgrounding-occluded-windows", "--disable-renderer-backgrounding", "--enable-unsafe-swiftshader",
    "about:blank"};

void close_fd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

// Forwards NUL-ended messages from the answer pipe until it ends or the page is gone.
void read_answers(int fd, Channel channel) {
    std::vector<char> chunk(65536);
    std::string pending;
    bool dropping = false;  // inside a message too long to keep
    bool page_gone = false;
    while (!page_gone) {
        ssize_t n = read(fd, chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        std::string_view data(chunk.data(), static_cast<std::size_t>(n));
        while (!data.empty() && !page_gone) {
            std::size_t nul = data.find('\0');
            if (nul == std::string_view::npos) {
                if (!dropping) pending.append(data);
                if (pending.size() > kMaxMessage) {
                    pending.clear();
                    pending.shrink_to_fit();
                    dropping = true;
                }
                break;
            }
            if (!dropping) {
                pending.append(data.substr(0, nul));
                page_gone = !channel.send(json(utf8_lossy(pending)));
            }
            pending.clear();
            dropping = false;
            data.remove_prefix(nul + 1);
        }
    }
    if (!page_gone) channel.send(json(kClosedMessage));
    close(fd);
}

void stop_and_clean(pid_t child, const std::string& profile) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    while (!has_exited(child) && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Helpers the browser started live on in its group even after it has gone; it is
    // still unreaped here, so its ids cannot name anything else yet.
    kill_tree(child);
    wait_child(child);
    std::error_code ec;
    std::filesystem::remove_all(profile, ec);
}

// Keeps SIGPIPE from ending the program when the browser has closed its end: blocked
// for this thread while it writes, and a pending one taken back before unblocking.
class SigpipeGuard {
public:
    SigpipeGuard() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
    }
    ~SigpipeGuard() {
        if (broke) {
            timespec zero{0, 0};
            while (sigtimedwait(&pipe_, nullptr, &zero) > 0) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }
    bool broke = false;

private:
    sigset_t pipe_, old_;
};

// Writes all of `data` to a non-blocking pipe, waiting at most until `deadline`.
// Returns 0 or the error number; `written` says how much went out.
int write_bounded(int fd, std::string_view data, std::chrono::steady_clock::time_point deadline,
                  std::size_t& written) {
    while (!data.empty()) {
        ssize_t n = write(fd, data.data(), data.size());
        if (n >= 0) {
            written += static_cast<std::size_t>(n);
            data.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (errno == EINTR) continue;
        if (errno != EAGAIN) return errno;
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return ETIMEDOUT;
        pollfd p{fd, POLLOUT, 0};
        (void)poll(&p, 1, static_cast<int>(left.count()));
    }
    return 0;
}

}  // namespace

Vivo::~Vivo() { close_fd(input); }

Result<std::shared_ptr<Vivo>> lancar(const std::string& browser, const std::string& profile, Channel channel) {
    int cmd[2], ans[2];
    if (int err = make_pipe(cmd)) return Err{os_error_text(err)};
    if (int err = make_pipe(ans)) {
        close_fd(cmd[0]);
        close_fd(cmd[1]);
        return Err{os_error_text(err)};
    }
    // The browser's ends are copied above the numbers they take in the child (3 and 4),
    // so placing one can never overwrite the other.
    int child_in = fcntl(cmd[0], F_DUPFD_CLOEXEC, 10);
    int child_out = child_in < 0 ? -1 : fcntl(ans[1], F_DUPFD_CLOEXEC, 10);
    int dup_err = child_out < 0 ? errno : 0;
    close_fd(cmd[0]);
    close_fd(ans[1]);
    if (dup_err) {
        close_fd(child_in);
        close_fd(cmd[1]);
        close_fd(ans[0]);
        return Err{os_error_text(dup_err)};
    }

    SpawnSpec spec;
    spec.program = browser;
    spec.args = kBrowserFlags;
    spec.args[2] = "--user-data-dir=" + profile;
    spec.extra = {{child_in, 3}, {child_out, 4}};
    auto pid = spawn_process(spec);
    close_fd(child_in);
    close_fd(child_out);
    if (!pid) {
        close_fd(cmd[1]);
        close_fd(ans[0]);
        return Err{"não consegui abrir o browser: " + pid.error()};
    }

    auto vivo = std::make_shared<Vivo>();
    vivo->profile = profile;
    vivo->child = *pid;
    vivo->input = cmd[1];
    (void)fcntl(vivo->input, F_SETFL, fcntl(vivo->input, F_GETFL) | O_NONBLOCK);
    try {
        std::thread(read_answers, ans[0], std::move(channel)).detach();
    } catch (const std::system_error& e) {
        close_fd(ans[0]);
        close_fd(vivo->input);
        kill_tree(*pid);
        wait_child(*pid);
        return Err{std::string("não consegui abrir o browser: ") + e.what()};
    }
    return vivo;
}

Result<std::monostate> enviar(Vivo& vivo, std::string_view text) {
    std::lock_guard lock(vivo.write_mu);
    if (vivo.input < 0) return Err{os_error_text(EPIPE)};
    if (vivo.stalled) return Err{os_error_text(ETIMEDOUT)};
    SigpipeGuard guard;
    auto deadline = std::chrono::steady_clock::now() + kWriteLimit;
    std::size_t written = 0;
    int err = write_bounded(vivo.input, text, deadline, written);
    if (!err) err = write_bounded(vivo.input, std::string_view("\0", 1), deadline, written);
    if (err == EPIPE) guard.broke = true;
    if (err == ETIMEDOUT && written > 0) vivo.stalled = true;
    if (err) return Err{os_error_text(err)};
    return std::monostate{};
}

void fechar(std::shared_ptr<Vivo> vivo) {
    (void)enviar(*vivo, R"({"id":-1,"method":"Browser.close"})");
    {
        std::lock_guard lock(vivo->write_mu);
        close_fd(vivo->input);
    }
    pid_t child = vivo->child;
    std::string profile = vivo->profile;
    try {
        std::thread(stop_and_clean, child, profile).detach();
    } catch (const std::system_error&) {
        stop_and_clean(child, profile);  // no thread to spare: wait here instead
    }
}

}  // namespace vebo
