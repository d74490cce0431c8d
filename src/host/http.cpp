/*
 * Runs one blocking GET on a fresh libcurl handle and streams the response to a receiver. libcurl
 * calls back into a Transfer on the stack, which reports the head before the first body bytes and
 * passes each piece on; a callback that declines ends the transfer with an error. The buffered
 * overload is a receiver that collects the body, and it turns the stop it causes at the size cap
 * back into a success.
 */
#include "host/http.hpp"

#include <curl/curl.h>
#include <strings.h>

#include <cstdlib>
#include <mutex>

namespace vebo {

namespace {

void init_curl() {
    // Transfers may start on several threads, and global setup must be finished before the first
    // handle is made.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// One transfer's receiving end: the head goes out once, before the first piece of the body.
struct Transfer {
    CURL* curl = nullptr;
    const HttpReceiver* receiver = nullptr;
    bool started = false;
    HttpHead head;

    void start() {
        if (started) return;
        started = true;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &head.status);
        curl_off_t length = -1;
        curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        // libcurl gives -1 when the length is unknown, and the field then stays empty. The length
        // is that of the body as sent, so with decode_content the pieces can add up to another
        // size.
        if (length >= 0) head.content_length = static_cast<std::uint64_t>(length);
        char* type = nullptr;
        if (curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type) head.content_type = type;
        // The last Location header of the final response, as a browser would take it.
        curl_header* location = nullptr;
        if (curl_easy_header(curl, "Location", 0, CURLH_HEADER, -1, &location) == CURLHE_OK && location->amount > 1) {
            curl_easy_header(curl, "Location", location->amount - 1, CURLH_HEADER, -1, &location);
        }
        // The texts libcurl returns belong to the handle, so they are copied into the head before
        // the handle is cleaned up.
        if (location) head.location = location->value;
        if (receiver->on_head) receiver->on_head(head);
    }
};

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    t->start();
    // Any count other than the full one makes libcurl stop with a write error. A receiver without
    // on_data therefore fails on the first piece of a body.
    return t->receiver->on_data && t->receiver->on_data(data, size * count) ? size * count : 0;
}

// Installed only when keep_going is set, so it is called without a test. A nonzero result aborts
// the transfer.
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* t = static_cast<Transfer*>(user);
    return t->receiver->keep_going() ? 0 : 1;
}

bool starts_with_https(const std::string& url) {
    return url.size() >= 8 && strncasecmp(url.c_str(), "https://", 8) == 0;
}

bool header_text_ok(const std::string& text, bool is_name) {
    if (is_name && text.empty()) return false;
    // The unsigned type makes bytes from 0x80 up compare as large values, so a name with non-ASCII
    // bytes is refused while a value may hold them. A NUL is refused in both because c_str() would
    // cut the line there.
    for (unsigned char c : text) {
        if (c == '\r' || c == '\n' || c == '\0') return false;
        if (is_name && (c <= ' ' || c == ':' || c >= 0x7f)) return false;
    }
    return true;
}

}  // namespace

Result<HttpHead> http_get(const HttpRequest& request, const HttpReceiver& receiver) {
    init_curl();
    curl_slist* headers = nullptr;
    for (const auto& [name, value] : request.headers) {
        if (!header_text_ok(name, true) || !header_text_ok(value, false)) {
            curl_slist_free_all(headers);
            return Err{"invalid header: " + name};
        }
        headers = curl_slist_append(headers, (name + ": " + value).c_str());
    }
    CURL* curl = curl_easy_init();
    if (!curl) {
        curl_slist_free_all(headers);
        return Err{"could not start an HTTP request"};
    }
    Transfer t;
    t.curl = curl;
    t.receiver = &receiver;
    const std::string& url = request.url;
    char error[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    const bool secure = starts_with_https(url);
    if (request.follow_redirects) {
        curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    }
    if (request.fail_on_error_status) curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    // Keeps libcurl from using signals for its timeouts, which does not suit a program with
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    if (!request.user_agent.empty()) curl_easy_setopt(curl, CURLOPT_USERAGENT, request.user_agent.c_str());
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 30L);
    // A stalled transfer ends instead of holding its thread for ever.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 60L);
    if (request.timeout_ms) curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(*request.timeout_ms));
    if (request.decode_content) curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
#if VEBO_TEST_HOOKS
    // Test builds only: the tests' own HTTPS servers present a certificate from this file.
    if (const char* ca = std::getenv("VEBO_TEST_CA_FILE")) curl_easy_setopt(curl, CURLOPT_CAINFO, ca);
#endif
    // libcurl keeps only the pointer to this list, so it is freed after the transfer and on each
    // early return above.
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    if (receiver.keep_going) {
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, on_progress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    }
    CURLcode code = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    // Must run before the cleanup, since start() reads from the handle. On a refused status it is
    // not called, so the receiver then gets no head.
    if (code == CURLE_OK) t.start();  // an empty body still starts
    curl_easy_cleanup(curl);
    curl_slist_free_all(headers);
    if (code == CURLE_HTTP_RETURNED_ERROR) return Err{url + " answered with status " + std::to_string(status)};
    if (code != CURLE_OK) {
        // The buffer holds the more detailed text but can be empty, in which case the general text
        // for the code is used.
        std::string why = *error ? error : curl_easy_strerror(code);
        // The first URL's https is an allowed protocol, so this code on a secure request points to
        // a redirect.
        if (code == CURLE_UNSUPPORTED_PROTOCOL && secure) why = "a redirect away from https was refused";
        return Err{request.name_url_in_failure ? "request to " + url + " failed: " + why : why};
    }
    return t.head;
}

Result<HttpResponse> http_get(const HttpRequest& request) {
    HttpResponse response;
    HttpReceiver receiver;
    receiver.on_head = [&](const HttpHead& head) { response.head = head; };
    receiver.on_data = [&](const char* data, std::size_t size) {
        // The body never grows past the cap, so the difference cannot wrap. With a cap of 10 and 8
        // bytes kept, a piece of 5 adds 2 and stops the transfer; a body of exactly 10 is not
        // marked as truncated.
        if (request.max_bytes && size > *request.max_bytes - response.body.size()) {
            response.body.append(data, *request.max_bytes - response.body.size());
            response.truncated = true;
            return false;
        }
        response.body.append(data, size);
        return true;
    };
    auto head = http_get(request, receiver);
    // Stopping at the cap comes back as an error, which the flag tells from a real failure. The
    // head was saved by on_head because an error carries none.
    if (!head && !response.truncated) return Err{head.error()};
    return response;
}

}  // namespace vebo
