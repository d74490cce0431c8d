#include "host/gtk/plugins.hpp"

namespace vebo::gtkhost {

void register_builder_plugins(App&, PluginRegistry&, const Manifest&) {}

void deliver_deep_links(App&, const std::vector<std::string>&) {}

}  // namespace vebo::gtkhost
