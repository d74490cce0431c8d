// One HTTP GET over libcurl, for any module that reads from the network: http and https
// only, a time limit, an optional size cap, and the response's status, location and content
// type handed back with the body. A failed transfer reads as libcurl's own text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/result.hpp"

namespace vebo {

struct HttpRequest {
    std::string url;
    // Extra headers; a name or value holding a line break is refused, so none can smuggle
    // in headers of its own.
    std::vector<std::pair<std::string, std::string>> headers;
    std::string user_agent;                  // none sent when empty
    std::optional<std::uint64_t> timeout_ms;  // the whole transfer; none: only a stall ends it
    // Up to 10, to http and https only; a GET that began on https never follows one down to
    // plain http, which would hand the rest of it to anyone on the path.
    bool follow_redirects = true;
    // A status of 400 or more fails the GET ("<url> answered with status <n>"); otherwise it
    // is answered like any other.
    bool fail_on_error_status = true;
    // A failed transfer reads "request to <url> failed: " and libcurl's text.
    bool name_url_in_failure = false;
    // Asks for a compressed body (any encoding libcurl can undo) and hands it back decoded.
    bool decode_content = false;
    // The buffered GET keeps at most this many bytes of the body and says it cut it there;
    // none: no cap. A receiver keeps its own count.
    std::optional<std::size_t> max_bytes;
};

// What the final response said before its body.
struct HttpHead {
    long status = 0;
    std::optional<std::string> location;      // the Location header as sent
    std::optional<std::string> content_type;  // the Content-Type header
    std::optional<std::uint64_t> content_length;
};

// Receives a response as it arrives: `on_head` once, before the first piece of the body (at
// the end when the body is empty), then `on_data` with each piece; `on_data` answering
// false stops the transfer and fails the GET. `keep_going`, when set, is asked about once a
// second while the transfer runs, body or not; false stops it the same way.
struct HttpReceiver {
    std::function<void(const HttpHead&)> on_head;
    std::function<bool(const char* data, std::size_t size)> on_data;
    std::function<bool()> keep_going;
};

struct HttpResponse {
    HttpHead head;
    std::string body;
    bool truncated = false;  // the body reached `max_bytes`
};

// GETs `request.url`, handing the body to `receiver`; answers the head.
Result<HttpHead> http_get(const HttpRequest& request, const HttpReceiver& receiver);
// GETs `request.url` and keeps the whole body.
Result<HttpResponse> http_get(const HttpRequest& request);

}  // namespace vebo
