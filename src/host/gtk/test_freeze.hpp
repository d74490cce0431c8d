// Test builds only (VEBO_TEST_HOOKS): signals that freeze the main window's page as a runaway
// script, layout or decode would, by keeping its thread busy. SIGHUP freezes it for good;
// SIGUSR2 for 20 seconds, after which it answers again.
#pragma once

#include <webkit2/webkit2.h>

namespace vebo {

void freeze_page_on_signals(WebKitWebView* view);

}  // namespace vebo
