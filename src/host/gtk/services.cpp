#include "lib/startup_hooks.hpp"

namespace vebo {

void install_host_services(App&) {}

}  // namespace vebo
