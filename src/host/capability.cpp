/*
 * Tests window, then origin, then plugin grant; the first failure gives the refusal text, which
 * the GTK bridge answers instead of dispatching.
 */
#include "host/capability.hpp"

namespace vebo {

bool is_app_origin(const std::string& url) {
    const std::string origin = kAppOrigin;
    if (url.compare(0, origin.size(), origin) != 0) return false;
    return url.size() == origin.size() || url[origin.size()] == '/' || url[origin.size()] == '?' ||
           url[origin.size()] == '#';
}

std::string capability_refusal(const Capability& cap, const std::string& label, const std::string& page_url,
                               const std::string& command) {
    if (!cap.windows.count(label)) return command + " not allowed on window \"" + label + "\"";
    if (!is_app_origin(page_url)) return command + " not allowed on this origin";
    // The program's own commands pass their guard and the dispatcher instead of a grant list.
    bool plugin = command.rfind("plugin:", 0) == 0;
    if (plugin && !cap.commands.count(command)) return command + " not allowed. Command not found in the granted permissions";
    return {};
}

}  // namespace vebo
