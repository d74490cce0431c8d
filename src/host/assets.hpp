// The embedded web bundle and how it is served under vebochat://localhost/.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "host/result.hpp"

namespace vebo {

// One key of the bundle: a brotli stream at [offset, offset + size) of the blob.
struct BundleEntry {
    const char* key;
    std::size_t offset;
    std::size_t size;
    std::size_t plain_size;
};

struct BundleTable {
    const unsigned char* blob = nullptr;
    const BundleEntry* entries = nullptr;
    std::size_t count = 0;
};

// The bundle linked into the executable (generated at build time).
BundleTable embedded_bundle();

struct Asset {
    std::string key;   // the key that answered, after the fallbacks
    std::string body;  // decompressed bytes
    std::string mime;
    std::optional<std::string> csp;  // set on HTML responses
};

// Serves one request path: percent-decoded, then the key, key.html, key/index.html and
// /index.html in turn. The stream is decompressed per request; nothing is cached.
Result<Asset> serve_asset(const BundleTable& bundle, std::string_view request_path, const std::string& csp);

// The content type from the leading bytes, else from the extension.
std::string asset_mime(std::string_view key, std::string_view bytes);
std::string percent_decode(std::string_view text);
Result<std::string> brotli_decompress(const unsigned char* data, std::size_t size, std::size_t size_hint);

}  // namespace vebo
