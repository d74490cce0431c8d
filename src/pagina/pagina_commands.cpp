#include "pagina/pagina_commands.hpp"

#include "lib/not_ready.hpp"

namespace vebo {

Result<json> code_browser_open(BrowserState&, Channel) { return not_ready("code_browser_open"); }
Result<json> code_browser_send(BrowserState&, const std::string&, const std::string&) {
    return not_ready("code_browser_send");
}
Result<json> code_browser_close(BrowserState&, const std::string&) { return json(nullptr); }

}  // namespace vebo
