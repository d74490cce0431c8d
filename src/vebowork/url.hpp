// A URL parser after the WHATWG URL standard (no base URL): the parts of an absolute URL,
// its host in ASCII form, and its serialisation. Task windows compare origins as texts,
// so the host must come out exactly as a browser would hold it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vebo {

enum class HostKind { Domain, IPv4, IPv6, Opaque, Empty };

struct Url {
    std::string scheme;
    std::string username;
    std::string password;
    std::optional<std::string> host;  // serialised: lower case, IDN in ASCII, IPv6 in brackets
    HostKind host_kind = HostKind::Empty;
    std::optional<std::uint16_t> port;  // null when absent or the scheme's default
    bool opaque_path = false;
    std::vector<std::string> path;  // segments; one entry holding the whole path when opaque
    std::optional<std::string> query;
    std::optional<std::string> fragment;

    std::string href() const;
};

// The parsed URL, or nothing when the standard's parser fails.
std::optional<Url> parse_url(std::string_view input);

// Host parsing on its own (used by the URL parser): the serialised host and its kind.
struct ParsedHost {
    std::string text;
    HostKind kind;
};
std::optional<ParsedHost> parse_host(std::string_view input, bool opaque);

}  // namespace vebo
