#include "code/fetch_url.hpp"

#include <curl/curl.h>

#include <cctype>
#include <mutex>
#include <optional>

#include "base/text.hpp"
#include "generated/settings_data.hpp"

namespace vebo {

namespace {

struct Page {
    std::string body;
    std::size_t max_bytes = 0;
    bool cut = false;
    std::optional<std::string> location;
};

bool starts_with_nocase(const std::string& text, const char* prefix) {
    for (std::size_t i = 0; prefix[i] != '\0'; ++i) {
        if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto* page = static_cast<Page*>(user);
    const std::size_t length = size * count;
    const std::size_t room = page->max_bytes - page->body.size();
    if (length > room) {
        // Keep what fits and stop reading: the rest of a long page never reaches memory.
        page->body.append(data, room);
        page->cut = true;
        return 0;
    }
    page->body.append(data, length);
    return length;
}

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
    auto* page = static_cast<Page*>(user);
    std::string line(data, size * count);
    // A new status line (after an interim 1xx answer) starts a new set of headers.
    if (starts_with_nocase(line, "http/")) page->location.reset();
    if (starts_with_nocase(line, "location:")) {
        std::string value = line.substr(9);
        const auto first = value.find_first_not_of(" \t");
        const auto last = value.find_last_not_of(" \t\r\n");
        page->location = first == std::string::npos ? std::string() : value.substr(first, last - first + 1);
    }
    return size * count;
}

}  // namespace

Result<json> fetch_page(const std::string& url, const std::string& user_agent, const FetchLimits& limits) {
    if (!starts_with_nocase(url, "http://") && !starts_with_nocase(url, "https://")) {
        return Err{"URL inválido: tem de começar por http:// ou https://"};
    }
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    CURL* curl = curl_easy_init();
    if (!curl) return Err{"não foi possível preparar o pedido"};
    Page page;
    page.max_bytes = limits.max_bytes;
    char error[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, limits.timeout_ms);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, user_agent.c_str());
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &page);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &page);
    const CURLcode code = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    char* type = nullptr;
    curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &type);
    json content_type = type ? json(std::string(type)) : json(nullptr);
    curl_easy_cleanup(curl);
    if (code != CURLE_OK && !(code == CURLE_WRITE_ERROR && page.cut)) {
        return Err{error[0] != '\0' ? std::string(error) : std::string(curl_easy_strerror(code))};
    }
    json reply = json::object();
    reply["status"] = status;
    reply["location"] = page.location ? json(*page.location) : json(nullptr);
    reply["contentType"] = std::move(content_type);
    reply["text"] = utf8_lossy(page.body);
    return reply;
}

Result<json> code_fetch_url(const std::string& url) {
    return fetch_page(url, std::string("VeboCode/0.1 (+") + kServiceOrigin + ")");
}

}  // namespace vebo
