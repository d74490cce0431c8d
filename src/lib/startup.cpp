#include "lib/startup.hpp"

namespace vebo {

int run(int, char**) { return 0; }

}  // namespace vebo
