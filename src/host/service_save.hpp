// Saving a file of the service where the user chooses, without its bytes passing through the
// page: a file of gigabytes read by the page swells its web process past the engine's limit.
// The native side asks where, GETs the file with the credential (no redirect followed, as for
// bounded_fetch.hpp) and streams the body into a fresh file beside the destination, put in place
// only once the whole body is on disk. There is no bound of bytes (the user asked for the
// file), but a transfer that sends nothing for a while ends.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

#include "host/result.hpp"

namespace vebo {

class App;

struct ServiceSaveLimits {
    std::chrono::milliseconds stall = std::chrono::seconds(30);  // no byte for this long ends it
    std::size_t max_error_bytes = 64u << 10;                    // of an error reply's body, the part kept
};

struct ServiceSave {
    std::string path;                   // "/api/files/<id>" (is_service_file_path)
    std::optional<std::string> bearer;  // the credential; required
    std::string client;                 // the x-vebo-client header; none when empty
};

// Saves `save.path` of `origin` at `destination`: null once it is there whole; { "status",
// "body", "contentType" } for an error reply (nothing written). An error text when the request
// is refused, or the transfer fails or stalls, or the write fails; then nothing is left beside
// the destination and a file already there is untouched.
Result<json> save_service_file(const std::string& origin, const ServiceSave& save, const std::string& destination,
                               const ServiceSaveLimits& limits = {});

// The command: asks the user where to save (`suggested` proposed, over window `parent_label`),
// then saves there. { "saved": true } once saved, { "saved": false } when the user cancels, or
// the error reply or text of save_service_file.
Result<json> service_save(App& app, const std::string& parent_label, const std::string& suggested, const ServiceSave& save);

}  // namespace vebo
