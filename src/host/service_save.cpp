/*
 * Streams a service file to disk and wraps that in the command that asks the user where to put it.
 * service_save checks the request, shows the dialog, registers the save, runs save_service_file
 * and unregisters it. Within the transfer, on_head opens the replacement file, on_data fills it
 * and keep_going watches for a stop or a stall. The callbacks report by setting shared locals,
 * which are sorted out after http_get returns; the destination changes at the final commit.
 */
#include "host/service_save.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <memory>

#include "host/app.hpp"
#include "host/atomic_write.hpp"
#include "host/bounded_fetch.hpp"
#include "host/http.hpp"
#include "host/os_error.hpp"
#include "host/saves_in_progress.hpp"

namespace vebo {

namespace {

// A file of a chat or of a task, with the credential.
std::optional<std::string> refusal(const ServiceSave& save) {
    // Work file paths get their own checks here; other paths go by the shared rules of service
    // requests.
    if (is_work_file_path(save.path)) {
        if (!save.bearer || save.bearer->empty()) return "no credential on this computer";
        if (!is_client_header(save.client)) return "client: invalid";
        return std::nullopt;
    }
    return service_request_refusal(save.path, true, save.bearer, save.client);
}

Err write_failure(const std::string& destination, int err) {
    if (err == ENOSPC || err == EDQUOT) return Err{kSaveNoSpace};
    return Err{"could not write " + destination + ": " + os_error_text(err)};
}

}  // namespace

Result<json> save_service_file(const std::string& origin, const ServiceSave& save, const std::string& destination,
                               const ServiceSaveLimits& limits, const SaveWatch& watch) {
    if (auto why = refusal(save)) return Err{*why};
    HttpRequest http = service_request(origin + save.path, save.bearer, save.client);

    long status = 0;
    bool success = false;
    std::string content_type;
    std::string error_body;
    std::unique_ptr<FileReplacement> file;  // opened once the reply is a success
    int write_error = 0;
    bool stalled = false;
    bool stopped = false;
    // Starts before the request, so the wait for a connection and for the reply's head counts
    // towards the stall limit too.
    auto last_byte = std::chrono::steady_clock::now();
    std::uint64_t received = 0;
    std::optional<std::uint64_t> total;
    auto last_told = last_byte;
    // Remembers a yes: once stopped, the watch is not asked again and the outcome below cannot
    // change back.
    auto is_stopped = [&] { return stopped = stopped || (watch.stopped && watch.stopped()); };

    HttpReceiver receiver;
    receiver.on_head = [&](const HttpHead& head) {
        status = head.status;
        if (head.content_type) content_type = *head.content_type;
        success = status >= 200 && status < 300;
        if (success) {
            file = std::make_unique<FileReplacement>(destination);
            // A failure to open is kept for later: the first piece of data then ends the transfer,
            // and with an empty body the check after http_get finds it.
            write_error = file->error();
            // Told before the first byte is written, so the record names the file while it grows.
            if (!write_error && watch.on_hidden_file) watch.on_hidden_file(file->temp_path());
            total = head.content_length;
            if (watch.progress) watch.progress(0, total);
        }
    };
    receiver.on_data = [&](const char* data, std::size_t size) {
        last_byte = std::chrono::steady_clock::now();
        if (is_stopped()) return false;
        if (success) {
            if (write_error || (write_error = file->write({data, size}))) return false;
            received += size;
            // With 250 ms, pieces arriving 100, 200 and 300 ms after the last report give one
            // report, at 300. The final piece may go unreported, so the last figure can be below
            // the total.
            if (watch.progress && last_byte - last_told >= limits.progress_every) {
                last_told = last_byte;
                watch.progress(received, total);
            }
            return true;
        }
        // An error body is kept up to the bound: with 65000 of 65536 bytes held, a piece of 1000
        // adds 536 and ends the transfer.
        const std::size_t room = limits.max_error_bytes - error_body.size();
        error_body.append(data, std::min(size, room));
        return size <= room;
    };
    // Covers the quiet stretches in which on_data is not called, so a stop or a stall is noticed
    // without new data.
    receiver.keep_going = [&] {
        if (is_stopped()) return false;
        stalled = std::chrono::steady_clock::now() - last_byte > limits.stall;
        return !stalled;
    };
    auto head = http_get(http, receiver);

    // The order matters: a callback that returned false set one of these flags, and that reason
    // must win over the transfer's own error in `head`.
    if (stopped) return json{{"stopped", true}};
    if (stalled) return Err{"the service sent nothing for " + std::to_string(limits.stall.count() / 1000) + " s"};
    if (write_error) return write_failure(destination, write_error);
    if (!success) {
        // A body that reached the bound was cut on purpose, so the reply still goes to the page; a
        // shorter one with a failed transfer gives the transfer's error.
        if (!head && error_body.size() < limits.max_error_bytes) return Err{head.error()};
        return service_error_reply(status, std::move(error_body), std::move(content_type));
    }
    // A success status is not enough: a body broken off midway returns here, before the commit.
    if (!head) return Err{head.error()};
    if (int err = file->commit()) return write_failure(destination, err);
    return json(nullptr);
}

Result<json> service_save(App& app, const std::string& parent_label, const std::string& suggested, const ServiceSave& save,
                          const std::string& save_id,
                          std::function<void(std::uint64_t, std::optional<std::uint64_t>)> progress) {
    // Refused before the user is asked anything.
    if (auto why = refusal(save)) return Err{*why};
    if (save_id.empty() || save_id.size() > 100) return Err{"saveId: invalid"};
    if (!app.pick_save_file) return Err{"no save dialog here"};
    auto destination = app.pick_save_file(suggested, parent_label);
    if (!destination) return json{{"saved", false}};

    auto& saves = app.state<SavesInProgress>();
    // Registered after the dialog, so a cancelled one leaves nothing to unregister. From here to
    // end_save there must be no early return, or the id would stay taken.
    auto running = begin_save(saves, save_id);
    if (!running) return Err{"saveId: already running, or the app is quitting"};
    SaveWatch watch;
    watch.progress = std::move(progress);
    watch.stopped = [&running] { return running->stop.load(); };
    watch.on_hidden_file = [&](const std::string& hidden) { note_hidden_file(saves, save_id, hidden); };
    auto saved = save_service_file(app.settings().service_origin, save, *destination, {}, watch);
    // Comes after save_service_file has returned, when the hidden file is renamed or gone; taken
    // off sooner, a crash could leave a file that the record does not name.
    end_save(saves, save_id);

    // Null means the file is in place. An error text or an error reply matches neither test and
    // goes back as it is.
    if (saved && saved->is_null()) return json{{"saved", true}};
    if (saved && saved->contains("stopped")) return json{{"saved", false}};
    return saved;
}

Result<json> service_save_stop(App& app, const std::string& save_id) {
    // The answer is dropped on purpose: a save that ended just before the request is no error.
    stop_save(app.state<SavesInProgress>(), save_id);
    return json(nullptr);
}

}  // namespace vebo
