// The host services that the GTK layer puts on the application handle at start-up: the
// folder chooser (App::pick_folder) and the task windows (App::task_windows).
#pragma once

#include "host/app.hpp"

namespace vebo {

void install_host_services(App& app);

}  // namespace vebo
