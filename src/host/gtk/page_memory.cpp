#include "host/gtk/page_memory.hpp"

#include <cstdlib>

namespace vebo {

namespace {

// The engine measures a process's own anonymous memory. The app's page holds about 200 MiB in an
// ordinary session and 250 MiB after a day of conversations; the page's own bounds let one image
// add 300 MB and one reply 500 MB. So the page may reach about 1.1 GB doing what it is meant to,
// and no process of the app comes near 2 GB unless something went wrong.
constexpr guint kLimitMb = 2048;
// Fractions of the limit. Past the first the engine drops what it can make again cheaply (memory
// cache, fonts, style and layout caches); past the second also compiled code and the live
// resources, with a full collection, which costs a pause and recompiling. Both lie above the
// ordinary page, so a normal session never pays for them; the kill line is the limit itself.
constexpr double kConservative = 0.35;  // 717 MB
constexpr double kStrict = 0.6;         // 1.2 GB
constexpr double kKill = 1.0;           // 2 GB
// Seconds between measurements: a runaway page grows by gigabytes in seconds, and a measurement
// of the process's maps costs well under a millisecond.
constexpr double kPollSeconds = 5.0;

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

}  // namespace vebo
