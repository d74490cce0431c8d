/*
 * Checks the scheme, makes a single request and turns the response into a JSON object. An Err
 * means a refused scheme or a failed http_get; an HTTP error status is an ordinary reply that the
 * caller reads from "status".
 */
#include "code/fetch_url.hpp"

#include <cctype>

#include "base/text.hpp"
#include "generated/settings_data.hpp"
#include "host/http.hpp"

namespace vebo {

namespace {

bool starts_with_nocase(const std::string& text, const char* prefix) {
    for (std::size_t i = 0; prefix[i] != '\0'; ++i) {
        if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

json text_or_null(const std::optional<std::string>& text) { return text ? json(*text) : json(nullptr); }

}  // namespace

Result<json> fetch_page(const std::string& url, const std::string& user_agent, const FetchLimits& limits) {
    if (!starts_with_nocase(url, "http://") && !starts_with_nocase(url, "https://")) {
        return Err{"URL inválido: tem de começar por http:// ou https://"};
    }
    HttpRequest request;
    request.url = url;
    request.user_agent = user_agent;
    request.timeout_ms = static_cast<std::uint64_t>(limits.timeout_ms);
    // With these two off, a 302 or a 404 comes back with its status and headers for the caller to
    // judge.
    request.follow_redirects = false;
    request.fail_on_error_status = false;
    request.decode_content = true;
    // Keep what fits and stop reading: the rest of a long page never reaches memory.
    request.max_bytes = limits.max_bytes;
    auto page = http_get(request);
    if (!page) return Err{page.error()};
    json reply = json::object();
    reply["status"] = page->head.status;
    reply["location"] = text_or_null(page->head.location);
    reply["contentType"] = text_or_null(page->head.content_type);
    // A body cut at the limit can end inside a character, whose bytes then become U+FFFD.
    reply["text"] = utf8_lossy(page->body);
    return reply;
}

Result<json> code_fetch_url(const std::string& url) {
    return fetch_page(url, std::string("VeboCode/0.1 (+") + kServiceOrigin + ")");
}

}  // namespace vebo
