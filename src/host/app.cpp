/*
 * Supplies the compiled-in settings, built once on first use, and works out the data folder from
 * the identifier among them.
 */
#include "host/app.hpp"

#include <glib.h>

#include "generated/settings_data.hpp"

namespace vebo {

const Settings& build_settings() {
    static const Settings s{kServiceOrigin, kIdentifier, kUpdaterPubkey};
    return s;
}

App::App(Settings settings, Runtime::MainPoster poster)
    : settings_(std::move(settings)), runtime_(512, std::move(poster)) {}

Result<std::filesystem::path> App::data_dir() const {
    // An override is returned as it stands, without the identifier appended.
    if (!data_dir_override_.empty()) return data_dir_override_;
    const char* base = g_get_user_data_dir();
    if (!base || !*base) return Err{"unknown path: the user data folder could not be determined"};
    return std::filesystem::path(base) / settings_.identifier;
}

}  // namespace vebo
