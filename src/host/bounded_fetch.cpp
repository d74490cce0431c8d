/*
 * Checks paths and headers meant for the service, builds requests and runs a GET whose body is
 * held to a byte bound. In bounded_get the callbacks share the reply, the bound, the room granted
 * and two flags: the status fixes the bound, and each piece of data must fit it and have room
 * before it is appended. The flags are read before http_get's own result, because they tell why a
 * transfer was stopped. bounded_get checks neither path nor headers, so that has to happen before
 * it is called.
 */
#include "host/bounded_fetch.hpp"

#include <algorithm>
#include <utility>

#include "host/http.hpp"

namespace vebo {

namespace {

bool is_hex(char ch) { return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F'); }
// Only for characters that passed is_hex. Setting bit 0x20 folds upper case to lower: 'A' (0x41)
// becomes 'a' (0x61) and yields 10.
int hex_value(char ch) { return ch <= '9' ? ch - '0' : (ch | 0x20) - 'a' + 10; }
bool is_alnum(char ch) { return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9'); }

constexpr std::size_t kMaxPath = 2000;
constexpr std::size_t kMaxClient = 200;
// The first room a body without a declared length gets.
constexpr std::size_t kFirstRoom = 16u << 10;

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

bool is_work_file_path(std::string_view path) {
    constexpr std::string_view prefix = "/api/work/files/";
    // Two dots in a row are refused anywhere, even inside a name such as "a..b"; their encoded
    // form is caught after decoding below.
    if (path.size() > kMaxPath || path.substr(0, prefix.size()) != prefix || path.find("..") != std::string_view::npos) {
        return false;
    }
    std::string_view rest = path.substr(prefix.size());
    for (;;) {
        const std::size_t end = rest.find('/');
        const std::string_view segment = rest.substr(0, end);
        std::string decoded;
        for (std::size_t i = 0; i < segment.size(); ++i) {
            char ch = segment[i];
            if (ch == '%') {
                if (i + 2 >= segment.size() || !is_hex(segment[i + 1]) || !is_hex(segment[i + 2])) return false;
                // "%2E" becomes 2 * 16 + 14 = 46, a dot, so a segment written "%2E%2e" is seen as
                // ".." by the test after the loop.
                ch = static_cast<char>(hex_value(segment[i + 1]) * 16 + hex_value(segment[i + 2]));
                i += 2;
                // The cast matters where char is signed: bytes from 0x80 up, as in UTF-8 names,
                // would otherwise be negative and count as control characters.
                if (ch == '/' || ch == '\\' || static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f) return false;
            } else if (!is_alnum(ch) && std::string_view("-._~").find(ch) == std::string_view::npos) {
                return false;
            }
            decoded.push_back(ch);
        }
        // The empty case covers a doubled slash, a trailing slash and a path that is nothing but
        // the prefix.
        if (decoded.empty() || decoded == "." || decoded == "..") return false;
        if (end == std::string_view::npos) return true;
        rest = rest.substr(end + 1);
    }
}

bool is_plain_service_path(std::string_view path) {
    // A leading "//" would introduce a host name instead of a path.
    if (path.empty() || path.size() > kMaxPath || path[0] != '/' || path.substr(0, 2) == "//") return false;
    for (char ch : path) {
        // What a parsed address leaves in its path and query.
        if (!is_alnum(ch) && std::string_view("/-._~%!$&'()*+,;=:@?").find(ch) == std::string_view::npos) return false;
    }
    // No step out of the path as the page wrote it.
    std::string_view route = path.substr(0, path.find('?'));
    // `at` is the slash before the segment under test. In "/a/../b" it moves from 0 to 2, where
    // the segment ".." fails the check. The query was cut off above, so dots in it do not count.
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
    // bounded_get needs error replies to reach its receiver, as it keeps the start of their
    // bodies.
    http.fail_on_error_status = false;
    return http;
}

json service_error_reply(long status, std::string body, std::string content_type) {
    return json{{"status", status}, {"body", std::move(body)}, {"contentType", std::move(content_type)}};
}

Result<BoundedBody> bounded_get(const BoundedGetRequest& request) {
    BoundedBody out;
    bool success = false;
    bool refused_room = false;
    std::size_t bound = 0;
    std::size_t room = 0;  // asked of the budget so far
    // Makes room for `needed` bytes in all (a declared length exactly, else doubling up to the
    // bound) with the budget's leave: the body moves into a string of that capacity, so that the
    // capacity is what was asked for.
    auto room_for = [&](std::size_t needed, bool exact = false) {
        if (needed <= room) return true;
        // With 16384 bytes of room and 20000 needed, doubling gives 32768, or the bound if that is
        // lower, say 24000. The inner max keeps the result from falling below what is needed.
        const std::size_t want = exact ? needed : std::min(std::max({needed, 2 * room, kFirstRoom}), std::max(needed, bound));
        // The budget is asked for the increase alone; nothing in this function gives room back.
        if (request.reserve && !request.reserve(want - room)) {
            refused_room = true;
            return false;
        }
        std::string bigger;
        bigger.reserve(want);
        bigger.append(out.body);
        out.body.swap(bigger);
        room = want;
        return true;
    };
    HttpRequest http = service_request(request.url, request.bearer, request.client);
    http.timeout_ms = static_cast<std::uint64_t>(request.limits.time.count());
    HttpReceiver receiver;
    receiver.on_head = [&](const HttpHead& head) {
        out.status = head.status;
        if (head.content_type) out.content_type = *head.content_type;
        success = head.status >= 200 && head.status < 300;
        bound = success ? request.max_bytes : request.limits.max_error_bytes;
        if (success && head.content_length) {
            // A length past the limit, or room refused for it, only sets a flag here; on_data then
            // stops before it keeps a byte.
            if (*head.content_length > request.max_bytes) out.too_big = true;
            else room_for(static_cast<std::size_t>(*head.content_length), true);
        }
    };
    receiver.on_data = [&](const char* data, std::size_t size) {
        if (out.too_big || refused_room || (request.cancelled && request.cancelled())) return false;
        // The body never exceeds the bound, so the subtraction cannot wrap. With a bound of 100
        // and 90 bytes held, a piece of 20 marks a success as too big, while an error reply keeps
        // the first 10 and stops.
        if (size > bound - out.body.size()) {
            if (success) {
                out.too_big = true;
            } else if (room_for(bound)) {
                out.body.append(data, bound - out.body.size());
            }
            return false;
        }
        if (!room_for(out.body.size() + size)) return false;
        out.body.append(data, size);
        return true;
    };
    receiver.keep_going = [&] { return !(request.cancelled && request.cancelled()); };
    auto head = http_get(http, receiver);
    if (request.cancelled && request.cancelled()) return Err{"ended"};
    if (refused_room) return Err{"too many bytes on their way at once"};
    if (out.too_big) {
        out.body.clear();
        out.body.shrink_to_fit();
        return out;
    }
    // An error reply that filled its bound may have been cut short by on_data itself, so a failed
    // transfer does not discard it.
    if (!head && (success || out.body.size() < bound)) return Err{head.error()};
    return out;
}

}  // namespace vebo
