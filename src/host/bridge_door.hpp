// The page's door to the native side. The `vebo` handler lives in a script world of its
// own, so no frame's page script sees it; a relay in that world, injected into the top frame
// only, forwards what the top page posts to itself and posts the answer back:
//
//   page → relay   window.postMessage({ veboRequest: <id>, cmd, args })
//   relay → page   window.postMessage({ veboReply: <id>, envelope: "<envelope as JSON text>" })
//
// Both sides take a message only when its source is their own window: a child frame's
// `parent.postMessage` has the child as its source. The top page is also told it is inside
// the desktop, before any of its scripts runs.
#pragma once

namespace vebo {

// Name of the script world that holds the handler and the relay.
inline constexpr const char* kBridgeWorld = "vebo-bridge";

// The relay, run in kBridgeWorld at the start of the top frame's every document.
const char* bridge_relay_script();

// Run in the top frame's page world: marks the page as inside the desktop.
const char* bridge_marker_script();

}  // namespace vebo
