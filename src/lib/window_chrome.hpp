// Native title-bar chrome. Linux windows are client-side: the page draws its own
// caption buttons, so there is nothing to place and the command replies null.
#pragma once

#include "host/app.hpp"
#include "host/invoke.hpp"

namespace vebo {

Result<json> sync_window_chrome(App& app, const Caller& caller);

}  // namespace vebo
