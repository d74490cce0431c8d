// A GET from the service for the main page with a bound of bytes, run natively so that a body
// far past the bound never reaches the page's web process: a declared length past it is refused
// before any body, and the transfer stops at the first byte past it otherwise. The engine would
// take such a body in at the link's speed whatever the page read, queueing it on the page's
// thread. A body within the bound is held (held_bytes.hpp) for the page to take once.
//
// Signed requests name a file of the service ("/api/files/<percent-encoded id>") and carry the
// credential, which goes to the service's origin and nowhere else (no redirect is followed);
// unsigned ones take any plain path of the service's origin. The page's requests wait their turn
// in fetch_queue.hpp.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "host/http.hpp"
#include "host/result.hpp"

namespace vebo {

struct BoundedGetLimits {
    std::size_t max_bytes = 64u << 20;  // whatever the page asks for
    std::chrono::milliseconds time = std::chrono::seconds(30);
    std::size_t max_error_bytes = 64u << 10;  // of an error reply's body, the part kept
};

// "/api/files/" and one segment as encodeURIComponent writes it, "." and ".." excepted.
bool is_service_file_path(std::string_view path);
// A task file's address: "/api/work/files/" and one or more segments of plain or
// percent-encoded characters, none empty and none that decodes to ".", ".." or holds a slash,
// a backslash or a control character, so that the service's origin in front of it names a
// task file and nothing else.
bool is_work_file_path(std::string_view path);
// A path and query of the service's origin as a parsed address writes them, with no "." or ".."
// segment.
bool is_plain_service_path(std::string_view path);
// A value for the x-vebo-client header: short, printable ASCII.
bool is_client_header(std::string_view client);

// Why a request of the page for `path` may not go to the service, or nothing. A signed one names
// a file of the service and has a credential; an unsigned one any plain path.
std::optional<std::string> service_request_refusal(std::string_view path, bool is_signed,
                                                   const std::optional<std::string>& bearer, std::string_view client);

// The GET of `url` on the service: the credential and the client header when given, no redirect
// followed (the credential goes to the service and nowhere else), an error status answered as
// any reply.
HttpRequest service_request(std::string url, const std::optional<std::string>& bearer, const std::string& client);

// An error reply of the service as the page reads it: { "status", "body", "contentType" }.
json service_error_reply(long status, std::string body, std::string content_type);

struct BoundedGetRequest {
    std::string url;
    std::optional<std::string> bearer;  // the credential, sent as "authorization: Bearer …"
    std::string client;                 // the x-vebo-client header; none when empty
    std::size_t max_bytes = 0;
    BoundedGetLimits limits;
    std::function<bool()> cancelled;  // asked while the transfer runs
    // Asked for room before the body grows by that many bytes; a transfer refused room fails.
    std::function<bool(std::size_t)> reserve;
};

struct BoundedBody {
    long status = 0;
    bool too_big = false;  // a success past `max_bytes`: nothing of it kept
    std::string content_type;
    std::string body;  // a success's whole body, or the start of an error's
};

// One GET under the bound and the time limit. A failed transfer (or a cancelled one, or one
// refused room) is an error. The body's capacity is the room it asked for, never more.
Result<BoundedBody> bounded_get(const BoundedGetRequest& request);

}  // namespace vebo
