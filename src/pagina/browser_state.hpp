// State of the headless page browser: running browsers by id.
#pragma once

namespace vebo {

struct BrowserState {};

}  // namespace vebo
