// The code workspace's costs:
//  - code_run_command of `true` through the dispatcher (after the login-shell probe)
//    beside its floor in the same run: /bin/bash spawned directly with two pipes, both
//    as `-c true` and as the runner's own `-lc true`;
//  - code_list_dir of a folder of 10,000 entries, code_read_file of a 10 MB file and of a
//    part from the last line of a 300 MB one, with the peak of heap memory that one call takes.
// HOME is pointed at an empty folder so that the machine's own start-up files (read by
// every login shell) do not drown the runner's cost.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>

#include "code/code_state.hpp"
#include "code/roots.hpp"
#include "pagina/browser_state.hpp"
#include "support/call.hpp"
#include "support/test_app.hpp"

extern char** environ;

// Heap accounting: every C++ allocation, with its peak since the last reset.
namespace {
std::atomic<long long> g_heap{0};
std::atomic<long long> g_peak{0};

void note_alloc(void* p) {
    if (!p) return;
    long long now = g_heap += static_cast<long long>(malloc_usable_size(p));
    long long peak = g_peak.load();
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
    }
}
}  // namespace

void* operator new(std::size_t n) {
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    note_alloc(p);
    return p;
}
void operator delete(void* p) noexcept {
    if (p) g_heap -= static_cast<long long>(malloc_usable_size(p));
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace {

namespace fs = std::filesystem;
using namespace vebo;

struct Fixture {
    std::unique_ptr<App> app = make_test_app();
    fs::path root = fs::canonical(fresh_temp_dir("vebo-bench-project-"));
    fs::path home = fresh_temp_dir("vebo-bench-home-");

    Fixture() {
        setenv("HOME", home.c_str(), 1);
        app->manage(std::make_shared<CodeState>());
        app->manage(std::make_shared<BrowserState>());
        if (!with_roots(*app, app->state<CodeState>(), root.string())) std::abort();
        fs::create_directories(root / "many");
        for (int i = 0; i < 10000; ++i) std::ofstream(root / "many" / ("entry-" + std::to_string(i) + ".txt"));
        std::ofstream(root / "big.txt") << std::string(10 * 1024 * 1024, 'x');
        run("true");  // the login-shell probe runs once, here
    }
    Answer run(const std::string& command) {
        return call(*app, "code_run_command", {{"root", root.string()}, {"command", command}});
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_RunCommandThroughDispatcher(benchmark::State& state) {
    auto& f = fixture();
    for (auto _ : state) {
        auto a = f.run("true");
        if (!a.ok || a.value["code"] != 0) state.SkipWithError(a.error.c_str());
    }
}
BENCHMARK(BM_RunCommandThroughDispatcher)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: spawn bash with stdout and stderr on pipes, read both to their end, reap.
void spawn_bash_directly(const char* flag) {
    int out[2], err[2];
    if (pipe2(out, O_CLOEXEC) || pipe2(err, O_CLOEXEC)) std::abort();
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_adddup2(&fa, err[1], 2);
    char* argv[] = {const_cast<char*>("/bin/bash"), const_cast<char*>(flag), const_cast<char*>("true"), nullptr};
    pid_t pid;
    if (posix_spawn(&pid, "/bin/bash", &fa, nullptr, argv, environ)) std::abort();
    posix_spawn_file_actions_destroy(&fa);
    close(out[1]);
    close(err[1]);
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    char buf[8192];
    for (int open = 2; open > 0;) {
        poll(fds, 2, -1);
        for (auto& p : fds) {
            if (p.fd >= 0 && p.revents && read(p.fd, buf, sizeof buf) <= 0) {
                close(p.fd);
                p.fd = -1;
                --open;
            }
        }
    }
    int status;
    waitpid(pid, &status, 0);
}

void BM_SpawnBashDirectly(benchmark::State& state) {
    fixture();
    for (auto _ : state) spawn_bash_directly("-c");
}
BENCHMARK(BM_SpawnBashDirectly)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SpawnLoginBashDirectly(benchmark::State& state) {
    fixture();
    for (auto _ : state) spawn_bash_directly("-lc");
}
BENCHMARK(BM_SpawnLoginBashDirectly)->Unit(benchmark::kMillisecond)->UseRealTime();

// One call through the dispatcher, with the heap's peak above its level before it.
template <class Check>
void measure_call(benchmark::State& state, const char* command, json args, Check check) {
    auto& f = fixture();
    long long worst = 0;
    for (auto _ : state) {
        long long base = g_heap.load();
        g_peak.store(base);
        auto a = call(*f.app, command, args);
        worst = std::max(worst, g_peak.load() - base);
        if (!a.ok || !check(a.value)) state.SkipWithError(a.error.c_str());
    }
    state.counters["peak_heap_MB"] = static_cast<double>(worst) / (1024.0 * 1024.0);
}

void BM_ListDir10k(benchmark::State& state) {
    auto& f = fixture();
    measure_call(state, "code_list_dir", {{"root", f.root.string()}, {"path", "many"}},
                 [](const json& v) { return v.size() == 10000; });
}
BENCHMARK(BM_ListDir10k)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadFile10MB(benchmark::State& state) {
    auto& f = fixture();
    measure_call(state, "code_read_file", {{"root", f.root.string()}, {"path", "big.txt"}},
                 [](const json& v) { return v.get_ref<const std::string&>().size() == 10 * 1024 * 1024; });
}
BENCHMARK(BM_ReadFile10MB)->Unit(benchmark::kMillisecond)->UseRealTime();

// A part of a file too large to read whole, from its last line: the whole file is scanned.
void BM_ReadPartFarIn300MB(benchmark::State& state) {
    auto& f = fixture();
    static const bool written = [&] {
        std::ofstream out(f.root / "huge.log", std::ios::binary);
        const std::string line = std::string(99, 'x') + "\n";
        for (int i = 0; i < 3'000'000; ++i) out << line;
        return true;
    }();
    (void)written;
    measure_call(state, "code_read_file",
                 {{"root", f.root.string()}, {"path", "huge.log"}, {"maxBytes", 256 * 1024}, {"fromLine", 3'000'000}},
                 [](const json& v) { return v["text"].get_ref<const std::string&>().size() == 100; });
}
BENCHMARK(BM_ReadPartFarIn300MB)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
