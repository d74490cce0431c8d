/*
 * Reduces an address to the origin text that callers compare with a session's allowed sites,
 * refusing those that are not HTTPS with a dotted host name.
 */
#include "vebowork/origin.hpp"

#include "vebowork/url.hpp"

namespace vebo {

namespace {

bool ends_with(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

Result<std::string> public_origin(const std::string& address) {
    auto url = parse_url(address);
    if (!url) return Err{"URL inválido."};
    if (!url->host || url->host->empty()) return Err{"Falta o domínio."};
    // A copy for the tests below. Without its final dots "printer.local." still matches ".local",
    // and a host of dots alone becomes empty and is refused for lacking a dot before `front()` is
    // reached.
    std::string host = *url->host;
    while (!host.empty() && host.back() == '.') host.pop_back();
    // Only https reaches the port test, and the parser drops an explicit 443, so any
    // port still present is another one.
    if (url->scheme != "https" || !url->username.empty() || !url->password.empty() ||
        host.find('.') == std::string::npos || ends_with(host, ".localhost") || ends_with(host, ".local") ||
        ends_with(host, ".internal") || url->host_kind == HostKind::IPv4 || url->host_kind == HostKind::IPv6 ||
        host.front() == '[' || url->port) {
        return Err{kNotPublicHttps};
    }
    return "https://" + *url->host;
}

std::string serialised_address(const std::string& address) {
    auto url = parse_url(address);
    return url ? url->href() : address;
}

}  // namespace vebo
