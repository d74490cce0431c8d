// Test builds only (VEBO_TEST_HOOKS): the test site's host names lead to an HTTPS server
// on loopback (VEBO_TEST_SITE_HOSTS, comma-separated; VEBO_TEST_SITE_PORT) whose
// certificate (VEBO_TEST_SITE_CERT, PEM) is accepted for those names. A tunnelling proxy
// on loopback carries the task browser's connections to those names there; any other
// host is unreachable (the connection closes unanswered, as for a name that resolves
// nowhere).
#pragma once

#include <webkit2/webkit2.h>

namespace vebo {

// Routes `context`'s connections to the test site when the three variables are set;
// does nothing otherwise.
void route_test_site(WebKitWebContext* context, WebKitWebsiteDataManager* data);

}  // namespace vebo
