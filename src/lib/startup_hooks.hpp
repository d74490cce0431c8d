// Host services that subsystems install on the application handle at start-up
// (folder chooser, task windows, …). Each subsystem adds its one call here.
#pragma once

#include "host/app.hpp"

namespace vebo {

void install_host_services(App& app);

}  // namespace vebo
