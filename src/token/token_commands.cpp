#include "token/token_commands.hpp"

#include "lib/not_ready.hpp"

namespace vebo {

Result<json> token_get(App&) { return not_ready("token_get"); }
Result<json> token_set(App&, const std::string&) { return not_ready("token_set"); }
Result<json> token_clear(App&) { return not_ready("token_clear"); }

}  // namespace vebo
