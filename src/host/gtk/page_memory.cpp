#include "host/gtk/page_memory.hpp"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "host/gtk/page_process.hpp"
#include "host/process_tree.hpp"

namespace vebo {

namespace {

// The engine weighs a process by its dirty private pages. The app's page holds about 100 MiB of
// them once signed in with a few long conversations open, and gains about 1 MiB with each switch
// of conversation that it keeps until a collection and a release of free memory; the page's own
// bounds let one image add 300 MB and one reply 500 MB. So the page may reach about 1 GB doing
// what it is meant to, and no process of the app comes near 2 GB unless something went wrong.
constexpr guint kLimitMb = 2048;
// Fractions of the limit. Past the first (about twice an ordinary page) the engine drops what it
// can make again cheaply (caches of fonts, styles and dead resources), collects its garbage and
// hands free memory back; past the second also compiled code and live resources, which costs
// recompiling, so it lies above the page's bounded worst. The kill line is the limit itself.
constexpr double kConservative = 0.1;  // 205 MB
constexpr double kStrict = 0.5;        // 1 GB
constexpr double kKill = 1.0;          // 2 GB
// Seconds between measurements (the engine's own is 30). A measurement reads the process's memory
// map on the page's thread, 10-20 ms for the app's page, so it runs seldom enough to cost well under
// a frame a second, and often enough that a runaway page is ended within seconds of the line.
constexpr double kPollSeconds = 10.0;

// The engine measures on the page's own thread, so a page stuck in one long task is never
// measured; this process reads the web processes' resident size itself, every second (a read
// of one small /proc file each), and looks for new web processes every few seconds.
constexpr guint kWatchSeconds = 1;
constexpr unsigned kLookAgainTicks = 5;

struct Watch {
    std::uint64_t limit_bytes = 0;
    std::vector<pid_t> web;
    unsigned ticks = 0;
    pid_t ended = 0;  // killed, and perhaps still freeing its memory
};

gboolean on_watch_tick(gpointer data) {
    auto* watch = static_cast<Watch*>(data);
    if (watch->ticks++ % kLookAgainTicks == 0) watch->web = web_processes_of(getpid());
    for (pid_t pid : watch->web) {
        const auto resident = resident_bytes(pid);
        if (pid == watch->ended || !resident || *resident <= watch->limit_bytes) continue;
        std::fprintf(stderr, "vebochat: a web process holds %llu MB, past the limit of %llu MB; ending it\n",
                     static_cast<unsigned long long>(*resident >> 20),
                     static_cast<unsigned long long>(watch->limit_bytes >> 20));
        std::fflush(stderr);
        note_page_process_ended_for_memory();
        kill(pid, SIGKILL);
        watch->ended = pid;
        watch->ticks = 0;  // its successor is looked for at the next tick
    }
    return G_SOURCE_CONTINUE;
}

guint limit_mb() {
#if VEBO_TEST_HOOKS
    // Tests drive the limit down to reach it with an ordinary allocation; 0 leaves the engine's
    // own settings, for side-by-side measurements.
    if (const char* forced = g_getenv("VEBO_TEST_PAGE_MEMORY_LIMIT_MB")) {
        return static_cast<guint>(std::strtoul(forced, nullptr, 10));
    }
#endif
    return kLimitMb;
}

}  // namespace

WebKitWebContext* new_bounded_web_context(WebKitWebsiteDataManager* data) {
    const guint limit = limit_mb();
    if (limit == 0) return webkit_web_context_new_with_website_data_manager(data);
    WebKitMemoryPressureSettings* settings = webkit_memory_pressure_settings_new();
    webkit_memory_pressure_settings_set_memory_limit(settings, limit);
    webkit_memory_pressure_settings_set_conservative_threshold(settings, kConservative);
    webkit_memory_pressure_settings_set_strict_threshold(settings, kStrict);
    webkit_memory_pressure_settings_set_kill_threshold(settings, kKill);
    webkit_memory_pressure_settings_set_poll_interval(settings, kPollSeconds);
    webkit_website_data_manager_set_memory_pressure_settings(settings);
    auto* context = WEBKIT_WEB_CONTEXT(
        g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data, "memory-pressure-settings", settings, nullptr));
    webkit_memory_pressure_settings_free(settings);
    return context;
}

void watch_page_memory() {
    const guint limit = limit_mb();
    if (limit == 0) return;
    auto* watch = new Watch;
    watch->limit_bytes = std::uint64_t{limit} << 20;
    g_timeout_add_seconds(kWatchSeconds, on_watch_tick, watch);
}

}  // namespace vebo
