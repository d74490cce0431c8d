#include "host/bounded_fetch.hpp"

#include <algorithm>
#include <utility>

#include "host/http.hpp"

namespace vebo {

namespace {

bool is_hex(char ch) { return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F'); }
bool is_alnum(char ch) { return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9'); }

constexpr std::size_t kMaxPath = 2000;
constexpr std::size_t kMaxClient = 200;
// How long an end that came before its start is remembered.
constexpr auto kEarlyEndMemory = std::chrono::minutes(2);

}  // namespace

bool is_service_file_path(std::string_view path) {
    constexpr std::string_view prefix = "/api/files/";
    if (path.size() > kMaxPath || path.substr(0, prefix.size()) != prefix) return false;
    std::string_view id = path.substr(prefix.size());
    if (id.empty() || id == "." || id == "..") return false;
    for (std::size_t i = 0; i < id.size(); ++i) {
        char ch = id[i];
        if (ch == '%') {
            if (i + 2 >= id.size() || !is_hex(id[i + 1]) || !is_hex(id[i + 2])) return false;
            i += 2;
        } else if (!is_alnum(ch) && std::string_view("-_.!~*'()").find(ch) == std::string_view::npos) {
            return false;
        }
    }
    return true;
}

bool is_plain_service_path(std::string_view path) {
    if (path.empty() || path.size() > kMaxPath || path[0] != '/' || path.substr(0, 2) == "//") return false;
    for (char ch : path) {
        // What a parsed address leaves in its path and query.
        if (!is_alnum(ch) && std::string_view("/-._~%!$&'()*+,;=:@?").find(ch) == std::string_view::npos) return false;
    }
    // No step out of the path as the page wrote it.
    std::string_view route = path.substr(0, path.find('?'));
    for (std::size_t at = 0; at != std::string_view::npos;) {
        std::size_t next = route.find('/', at + 1);
        std::string_view segment = route.substr(at + 1, next == std::string_view::npos ? std::string_view::npos : next - at - 1);
        if (segment == "." || segment == "..") return false;
        at = next;
    }
    return true;
}

bool is_client_header(std::string_view client) {
    return client.size() <= kMaxClient &&
           std::all_of(client.begin(), client.end(), [](char ch) { return ch >= 0x20 && ch < 0x7f; });
}

std::optional<std::string> service_request_refusal(std::string_view path, bool is_signed,
                                                   const std::optional<std::string>& bearer, std::string_view client) {
    if (is_signed ? !is_service_file_path(path) : !is_plain_service_path(path)) return "path: not a file of the service";
    if (is_signed && (!bearer || bearer->empty())) return "no credential on this computer";
    if (!is_client_header(client)) return "client: invalid";
    return std::nullopt;
}

HttpRequest service_request(std::string url, const std::optional<std::string>& bearer, const std::string& client) {
    HttpRequest http;
    http.url = std::move(url);
    if (bearer) http.headers.emplace_back("authorization", "Bearer " + *bearer);
    if (!client.empty()) http.headers.emplace_back("x-vebo-client", client);
    http.follow_redirects = false;
    http.fail_on_error_status = false;
    return http;
}

json service_error_reply(long status, std::string body, std::string content_type) {
    return json{{"status", status}, {"body", std::move(body)}, {"contentType", std::move(content_type)}};
}

Result<BoundedBody> bounded_get(const BoundedGetRequest& request) {
    BoundedBody out;
    bool success = false;
    std::size_t bound = 0;
    HttpRequest http = service_request(request.url, request.bearer, request.client);
    http.timeout_ms = static_cast<std::uint64_t>(request.limits.time.count());
    HttpReceiver receiver;
    receiver.on_head = [&](const HttpHead& head) {
        out.status = head.status;
        if (head.content_type) out.content_type = *head.content_type;
        success = head.status >= 200 && head.status < 300;
        bound = success ? request.max_bytes : request.limits.max_error_bytes;
        if (success && head.content_length) {
            if (*head.content_length > request.max_bytes) out.too_big = true;
            else out.body.reserve(static_cast<std::size_t>(*head.content_length));
        }
    };
    receiver.on_data = [&](const char* data, std::size_t size) {
        if (out.too_big || (request.cancelled && request.cancelled())) return false;
        if (size > bound - out.body.size()) {
            if (success) {
                out.too_big = true;
            } else {
                out.body.append(data, bound - out.body.size());
            }
            return false;
        }
        out.body.append(data, size);
        return true;
    };
    receiver.keep_going = [&] { return !(request.cancelled && request.cancelled()); };
    auto head = http_get(http, receiver);
    if (request.cancelled && request.cancelled()) return Err{"ended"};
    if (out.too_big) {
        out.body.clear();
        out.body.shrink_to_fit();
        return out;
    }
    if (!head && (success || out.body.size() < bound)) return Err{head.error()};
    return out;
}

namespace {

// Registers `transfer` as running; null when the page ended it already.
std::shared_ptr<std::atomic<bool>> begin(BoundedFetches& fetches, const std::string& transfer) {
    std::lock_guard lock(fetches.mu);
    const auto now = std::chrono::steady_clock::now();
    std::erase_if(fetches.ended_early, [&](const auto& entry) { return now - entry.second > kEarlyEndMemory; });
    if (fetches.ended_early.erase(transfer) > 0 || fetches.running.contains(transfer)) return nullptr;
    auto flag = std::make_shared<std::atomic<bool>>(false);
    fetches.running.emplace(transfer, flag);
    return flag;
}

void finish(BoundedFetches& fetches, const std::string& transfer) {
    std::lock_guard lock(fetches.mu);
    fetches.running.erase(transfer);
}

}  // namespace

Result<json> service_get(BoundedFetches& fetches, HeldBytes& held, const std::string& origin, const ServiceGet& get) {
    if (get.transfer.empty() || get.transfer.size() > 100) return Err{"transfer: invalid"};
    if (auto why = service_request_refusal(get.path, get.is_signed, get.bearer, get.client)) return Err{*why};
    auto ended = begin(fetches, get.transfer);
    if (!ended) return Err{"ended"};
    BoundedGetRequest request;
    request.url = origin + get.path;
    if (get.is_signed) request.bearer = get.bearer;
    request.client = get.client;
    request.limits = fetches.limits;
    request.max_bytes = static_cast<std::size_t>(std::min<std::uint64_t>(get.max_bytes, fetches.limits.max_bytes));
    request.cancelled = [&ended] { return ended->load(); };
    auto got = bounded_get(request);
    std::optional<json> reply;
    if (got && !got->too_big && got->status >= 200 && got->status < 300) {
        // Held while the transfer still counts as running, so that an end from now on drops it.
        reply = json{{"status", got->status}, {"held", held.hold(get.transfer, std::move(got->body))}};
    }
    finish(fetches, get.transfer);
    if (ended->load()) {
        held.drop(get.transfer);
        return Err{"ended"};
    }
    if (!got) return Err{got.error()};
    if (got->too_big) return json{{"tooBig", true}};
    if (reply) return *reply;
    return service_error_reply(got->status, std::move(got->body), std::move(got->content_type));
}

Result<json> service_get_end(BoundedFetches& fetches, HeldBytes& held, const std::string& transfer) {
    {
        std::lock_guard lock(fetches.mu);
        if (auto it = fetches.running.find(transfer); it != fetches.running.end()) {
            it->second->store(true);
        } else if (fetches.ended_early.size() < 10000) {
            fetches.ended_early.emplace(transfer, std::chrono::steady_clock::now());
        }
    }
    held.drop(transfer);
    return json(nullptr);
}

}  // namespace vebo
