// Saving a file of the service where the user chooses, without its bytes passing through the
// page: a file of gigabytes read by the page swells its web process past the engine's limit.
// The native side asks where, GETs the file with the credential (no redirect followed, as for
// bounded_fetch.hpp) and streams the body into a fresh file beside the destination, put in place
// only once the whole body is on disk. There is no bound of bytes (the user asked for the
// file), but a transfer that sends nothing for a while ends. A running save tells how far it
// got and can be stopped; its hidden file is named in saves_in_progress.hpp's record meanwhile.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "host/result.hpp"

namespace vebo {

class App;

struct ServiceSaveLimits {
    std::chrono::milliseconds stall = std::chrono::seconds(30);  // no byte for this long ends it
    std::size_t max_error_bytes = 64u << 10;                    // of an error reply's body, the part kept
    std::chrono::milliseconds progress_every = std::chrono::milliseconds(250);
};

// What a running save tells and is asked; every member is optional.
struct SaveWatch {
    // Bytes written so far and the declared length: once the reply is a success, then at most
    // once per `progress_every`.
    std::function<void(std::uint64_t received, std::optional<std::uint64_t> total)> progress;
    std::function<bool()> stopped;  // asked with each piece and at least once a second
    std::function<void(const std::string& hidden)> on_hidden_file;
};

// Told to the page in place of the system's text when the disk fills.
inline constexpr const char* kSaveNoSpace =
    "Não foi possível guardar o ficheiro: o disco está cheio. Liberta espaço no disco e tenta novamente.";

struct ServiceSave {
    std::string path;                   // "/api/files/<id>" or "/api/work/files/<segments>"
    std::optional<std::string> bearer;  // the credential; required
    std::string client;                 // the x-vebo-client header; none when empty
};

// Saves `save.path` of `origin` at `destination`: null once it is there whole; { "stopped": true }
// when `watch.stopped` said so; { "status", "body", "contentType" } for an error reply (nothing
// written). An error text when the request is refused, or the transfer fails or stalls, or the
// write fails (kSaveNoSpace for a full disk). Whenever it is not saved, nothing is left beside
// the destination and a file already there is untouched.
Result<json> save_service_file(const std::string& origin, const ServiceSave& save, const std::string& destination,
                               const ServiceSaveLimits& limits = {}, const SaveWatch& watch = {});

// The command: asks the user where to save (`suggested` proposed, over window `parent_label`),
// then saves there as save `save_id` of SavesInProgress, telling `progress`. { "saved": true }
// once saved, { "saved": false } when the user cancels the dialog or stops the save, or the
// error reply or text of save_service_file.
Result<json> service_save(App& app, const std::string& parent_label, const std::string& suggested, const ServiceSave& save,
                          const std::string& save_id,
                          std::function<void(std::uint64_t, std::optional<std::uint64_t>)> progress = {});

// Stops save `save_id`; null whether or not it still ran.
Result<json> service_save_stop(App& app, const std::string& save_id);

}  // namespace vebo
