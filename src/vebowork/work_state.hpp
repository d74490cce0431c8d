// State of the task browser: the one optional session.
#pragma once

namespace vebo {

struct WorkState {};

}  // namespace vebo
