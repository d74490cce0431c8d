// The release feed over HTTP: this platform's entry, and the updates handed to the page.
#include "host/http.hpp"
#include "host/updater.hpp"

namespace vebo {

namespace {

// A feed is a few hundred bytes; an endless one must not fill the memory.
constexpr std::size_t kMaxFeedBytes = 1 << 20;

}  // namespace

// Serves both the feed request and the archive download. The download passes an empty FeedRequest,
// so headers and a time limit given for the check do not carry over to it. A caller that needs a
// cap on the body sets max_bytes itself, as check_for_update does.
HttpRequest updater_request(const std::string& url, const FeedRequest& extra) {
    HttpRequest request;
    request.url = url;
    request.headers = extra.headers;
    request.user_agent = "VeboChat-updater";
    request.timeout_ms = extra.timeout_ms;
    request.name_url_in_failure = true;
    return request;
}

std::string default_target() {
#if defined(__x86_64__)
    return "linux-x86_64";
#elif defined(__aarch64__)
    return "linux-aarch64";
#elif defined(__i386__)
    return "linux-i686";
#elif defined(__arm__)
    return "linux-armv7";
#else
    return "linux-unknown";
#endif
}

Result<std::optional<Update>> pick_update(const json& feed, const UpdaterConfig& config) {
    // A missing key and a value that is not a string both read as "", so the checks below need
    // only test for empty text, and absent notes or date are accepted.
    auto text = [&](const json& object, const char* key) -> std::string {
        auto it = object.find(key);
        return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    if (!feed.is_object()) return Err{"the update feed is not a JSON object"};
    Update u;
    u.version = text(feed, "version");
    u.current_version = config.current_version;
    auto order = compare_versions(u.version, config.current_version);
    if (!order) return Err{"the update feed has an invalid version: \"" + u.version + "\""};
    // Returns before the platform is looked up: with 0.6.7 on both sides the order is 0 and the
    // result is "no update", even if the feed has no entry for this target.
    if (*order <= 0) return std::optional<Update>();
    u.body = text(feed, "notes");
    u.date = text(feed, "pub_date");
    const json* entry = nullptr;
    if (auto p = feed.find("platforms"); p != feed.end() && p->is_object()) {
        if (auto e = p->find(config.target); e != p->end() && e->is_object()) entry = &*e;
    }
    if (!entry) return Err{"the update feed has no entry for " + config.target};
    u.url = text(*entry, "url");
    u.signature = text(*entry, "signature");
    if (u.url.empty() || u.signature.empty()) return Err{"the update feed's entry for " + config.target + " lacks its url or signature"};
    if (auto size = entry->find("size"); size != entry->end()) {
        // Testing the type first keeps get() from throwing on a string or null. 98765432 passes;
        // 0, -5, 1.5 and "12" are errors, not treated as an absent size.
        const bool whole = size->is_number_unsigned() || (size->is_number_integer() && size->get<std::int64_t>() >= 0);
        if (!whole || size->get<std::uint64_t>() == 0) {
            return Err{"the update feed's entry for " + config.target + " has an invalid size: " + size->dump()};
        }
        u.size = size->get<std::uint64_t>();
    }
    return std::optional<Update>(std::move(u));
}

// A failed request, an oversized body or invalid JSON moves on to the next endpoint. The first
// body that parses settles the result, even when pick_update rejects it. If none parses, only the
// last endpoint's error is reported.
Result<std::optional<Update>> check_for_update(const UpdaterConfig& config, const FeedRequest& request) {
    if (config.endpoints.empty()) return Err{"no update endpoint is configured"};
    std::string last_error;
    for (const auto& endpoint : config.endpoints) {
        HttpRequest get = updater_request(endpoint, request);
        get.max_bytes = kMaxFeedBytes;
        auto got = http_get(get);
        if (!got) {
            last_error = got.error();
            continue;
        }
        if (got->truncated) {
            last_error = "the update feed at " + endpoint + " is larger than " + std::to_string(kMaxFeedBytes) + " bytes";
            continue;
        }
        // The false turns parse exceptions off, so bad input comes back as a discarded value.
        json feed = json::parse(got->body, nullptr, false);
        if (feed.is_discarded()) {
            last_error = "the update feed at " + endpoint + " is not valid JSON";
            continue;
        }
        return pick_update(feed, config);
    }
    return Err{"could not read the update feed: " + last_error};
}

// Ids start at 1 and are not reused; remembering the same update twice gives two ids.
std::uint64_t UpdaterState::remember(Update update) {
    std::lock_guard lock(mu_);
    auto id = next_id_++;
    updates_[id] = std::move(update);
    return id;
}

// Returns a copy, so the caller can go on using it after the lock is released.
std::optional<Update> UpdaterState::find(std::uint64_t id) const {
    std::lock_guard lock(mu_);
    auto it = updates_.find(id);
    if (it == updates_.end()) return std::nullopt;
    return it->second;
}

}  // namespace vebo
