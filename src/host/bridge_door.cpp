/*
 * Supplies the two scripts that connect the page to the native handler, as constant text with no
 * state.
 */
#include "host/bridge_door.hpp"

namespace vebo {

// A handler that throws at once is turned into a rejected promise, so it is answered with an err
// envelope like a later failure. Answers carry no veboRequest, so the relay ignores its own posts.
const char* bridge_relay_script() {
    return R"js((() => {
  'use strict';
  if (window.top !== window) return;
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.vebo;
  if (!handler) return;
  const answer = (id, envelope) => window.postMessage({ veboReply: id, envelope }, '*');
  window.addEventListener('message', (event) => {
    if (event.source !== window) return;
    const data = event.data;
    if (data === null || typeof data !== 'object' || !Number.isSafeInteger(data.veboRequest)) return;
    const id = data.veboRequest;
    let sent;
    try {
      sent = handler.postMessage({ cmd: data.cmd, args: data.args });
    } catch (error) {
      sent = Promise.reject(error);
    }
    sent.then(
      (reply) => answer(id, typeof reply === 'string' ? reply : JSON.stringify(reply)),
      (error) => answer(id, JSON.stringify({ err: String((error && error.message) || error) })),
    );
  });
})();)js";
}

// defineProperty leaves the property read-only, so page scripts cannot reassign it.
const char* bridge_marker_script() {
    return "Object.defineProperty(window, '__veboDesktop', { value: true });";
}

}  // namespace vebo
