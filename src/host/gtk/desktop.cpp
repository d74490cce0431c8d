#include "host/gtk/desktop.hpp"

namespace vebo::gtkhost {

Result<json> setup_desktop(App&, PluginRegistry&, const Manifest&) { return json(nullptr); }

}  // namespace vebo::gtkhost
