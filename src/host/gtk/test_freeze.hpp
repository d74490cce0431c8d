// Test builds only (VEBO_TEST_HOOKS): a signal that sticks the main window's page in one long
// task, as a runaway script, layout or decode would. On SIGUSR2 the page first takes and writes
// VEBO_TEST_STUCK_PAGE_MB megabytes (none when unset), then spins for good, or for as many
// seconds as its root element's `data-vb-test-stuck-seconds` says.
#pragma once

#include <webkit2/webkit2.h>

namespace vebo {

void freeze_page_on_signals(WebKitWebView* view);

}  // namespace vebo
