#include "host/service_save.hpp"

#include <algorithm>
#include <chrono>
#include <memory>

#include "host/app.hpp"
#include "host/atomic_write.hpp"
#include "host/bounded_fetch.hpp"
#include "host/http.hpp"
#include "host/os_error.hpp"

namespace vebo {

namespace {

std::optional<std::string> refusal(const ServiceSave& save) {
    return service_request_refusal(save.path, true, save.bearer, save.client);
}

}  // namespace

Result<json> save_service_file(const std::string& origin, const ServiceSave& save, const std::string& destination,
                               const ServiceSaveLimits& limits) {
    if (auto why = refusal(save)) return Err{*why};
    HttpRequest http = service_request(origin + save.path, save.bearer, save.client);

    long status = 0;
    bool success = false;
    std::string content_type;
    std::string error_body;
    std::unique_ptr<FileReplacement> file;  // opened once the reply is a success
    int write_error = 0;
    bool stalled = false;
    auto last_byte = std::chrono::steady_clock::now();

    HttpReceiver receiver;
    receiver.on_head = [&](const HttpHead& head) {
        status = head.status;
        if (head.content_type) content_type = *head.content_type;
        success = status >= 200 && status < 300;
        if (success) {
            file = std::make_unique<FileReplacement>(destination);
            write_error = file->error();
        }
    };
    receiver.on_data = [&](const char* data, std::size_t size) {
        last_byte = std::chrono::steady_clock::now();
        if (success) return !write_error && !(write_error = file->write({data, size}));
        const std::size_t room = limits.max_error_bytes - error_body.size();
        error_body.append(data, std::min(size, room));
        return size <= room;
    };
    receiver.keep_going = [&] {
        stalled = std::chrono::steady_clock::now() - last_byte > limits.stall;
        return !stalled;
    };
    auto head = http_get(http, receiver);

    if (stalled) return Err{"the service sent nothing for " + std::to_string(limits.stall.count() / 1000) + " s"};
    if (write_error) return Err{"could not write " + destination + ": " + os_error_text(write_error)};
    if (!success) {
        if (!head && error_body.size() < limits.max_error_bytes) return Err{head.error()};
        return service_error_reply(status, std::move(error_body), std::move(content_type));
    }
    if (!head) return Err{head.error()};
    if (int err = file->commit()) return Err{"could not write " + destination + ": " + os_error_text(err)};
    return json(nullptr);
}

Result<json> service_save(App& app, const std::string& parent_label, const std::string& suggested, const ServiceSave& save) {
    // Refused before the user is asked anything.
    if (auto why = refusal(save)) return Err{*why};
    if (!app.pick_save_file) return Err{"no save dialog here"};
    auto destination = app.pick_save_file(suggested, parent_label);
    if (!destination) return json{{"saved", false}};
    auto saved = save_service_file(app.settings().service_origin, save, *destination);
    if (saved && saved->is_null()) return json{{"saved", true}};
    return saved;
}

}  // namespace vebo
