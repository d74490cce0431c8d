/*
 * Looks up a requested path in the bundle, decompresses the entry that matches and labels it with
 * a content type. serve_asset drives the rest: it decodes the path, tries a fixed list of keys,
 * inflates the first hit and asks asset_mime for its type. Sniffing needs the plain bytes, so
 * decompression has to come before the type is chosen.
 */
#include "host/assets.hpp"

#include <brotli/decode.h>

#include <array>
#include <cstring>

namespace vebo {

namespace {

const BundleEntry* find_key(const BundleTable& bundle, std::string_view key) {
    for (std::size_t i = 0; i < bundle.count; ++i) {
        if (key == bundle.entries[i].key) return &bundle.entries[i];
    }
    return nullptr;
}

bool starts_with(std::string_view bytes, std::string_view magic) {
    return bytes.size() >= magic.size() && bytes.compare(0, magic.size(), magic) == 0;
}

// A dot counts only after the last slash: "/v1.2/readme" has no extension, while "/a/b.min.js"
// gives "js". The result is a view into `key`.
std::string_view extension(std::string_view key) {
    auto slash = key.rfind('/');
    auto dot = key.rfind('.');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
    return key.substr(dot + 1);
}

// Types recognised by their leading bytes. Text formats (HTML, CSS, JS, SVG) are left to
// the extension, as sniffing them is unreliable.
std::optional<std::string> sniff(std::string_view b) {
    using namespace std::string_view_literals;
    if (starts_with(b, "\x89PNG\r\n\x1a\n"sv)) return "image/png";
    if (starts_with(b, "\xff\xd8\xff"sv)) return "image/jpeg";
    if (starts_with(b, "GIF87a"sv) || starts_with(b, "GIF89a"sv)) return "image/gif";
    // RIFF is a container that other formats share, so bytes 8 to 11 decide; the size test keeps
    // substr in range.
    if (b.size() >= 12 && starts_with(b, "RIFF"sv) && b.substr(8, 4) == "WEBP"sv) return "image/webp";
    // The sv suffix keeps the zero bytes. Read as a plain C string, this magic would be empty and
    // match every input.
    if (starts_with(b, "\x00\x00\x01\x00"sv)) return "image/vnd.microsoft.icon";
    if (starts_with(b, "wOF2"sv)) return "font/woff2";
    if (starts_with(b, "wOFF"sv)) return "font/woff";
    if (starts_with(b, "\x00\x01\x00\x00"sv) || starts_with(b, "true"sv)) return "font/ttf";
    if (starts_with(b, "OTTO"sv)) return "font/otf";
    if (starts_with(b, "\x00\x61\x73\x6d"sv)) return "application/wasm";
    if (starts_with(b, "%PDF-"sv)) return "application/pdf";
    return std::nullopt;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string percent_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both digits must lie within the text. "%2F" becomes 2 * 16 + 15 = 47, a slash, while a
        // cut-off "%2" or a malformed "%zz" is copied as it stands.
        if (text[i] == '%' && i + 2 < text.size()) {
            int hi = hex_value(text[i + 1]);
            int lo = hex_value(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out.push_back(static_cast<char>(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

std::string asset_mime(std::string_view key, std::string_view bytes) {
    std::string_view ext = extension(key);
    // An svg key skips the sniffing, so its leading bytes cannot give it another type.
    if (ext != "svg") {
        if (auto sniffed = sniff(bytes)) return *sniffed;
    }
    static const std::array<std::pair<std::string_view, std::string_view>, 10> kByExtension = {{
        {"css", "text/css"},
        {"html", "text/html"},
        {"js", "text/javascript"},
        {"mjs", "text/javascript"},
        {"json", "application/json"},
        {"svg", "image/svg+xml"},
        {"ico", "image/vnd.microsoft.icon"},
        {"txt", "text/plain"},
        {"webp", "image/webp"},
        {"png", "image/png"},
    }};
    for (const auto& [e, type] : kByExtension) {
        if (ext == e) return std::string(type);
    }
    return "application/octet-stream";
}

Result<std::string> brotli_decompress(const unsigned char* data, std::size_t size, std::size_t size_hint) {
    // size_hint has to be the exact plain size: the buffer does not grow, so a longer stream fails
    // to decode, and a shorter one fails the size comparison below.
    std::string out(size_hint, '\0');
    std::size_t out_size = out.size();
    if (BrotliDecoderDecompress(size, data, &out_size, reinterpret_cast<std::uint8_t*>(out.data())) ==
            BROTLI_DECODER_RESULT_SUCCESS &&
        out_size == size_hint) {
        out.resize(out_size);
        return out;
    }
    return Err{"the asset's stored stream does not decompress"};
}

Result<Asset> serve_asset(const BundleTable& bundle, std::string_view request_path, const std::string& csp) {
    std::string path = percent_decode(request_path);
    if (!path.empty() && path.front() == '/') path.erase(0, 1);
    if (path.empty()) path = "index.html";
    const std::string key = "/" + path;
    // For "/about" these are "/about", "/about.html", "/about/index.html" and "/index.html". The
    // last answers for unknown paths, so a missing "/app.js" yields the index page, typed by the
    // key that matched.
    const std::array<std::string, 4> candidates = {key, key + ".html", key + "/index.html", "/index.html"};
    for (const auto& candidate : candidates) {
        const BundleEntry* entry = find_key(bundle, candidate);
        if (!entry) continue;
        // An entry that is found but does not decompress ends the request; later candidates are
        // not tried.
        auto body = brotli_decompress(bundle.blob + entry->offset, entry->size, entry->plain_size);
        if (!body) return Err{body.error()};
        Asset asset{candidate, std::move(*body), "", std::nullopt};
        asset.mime = asset_mime(candidate, asset.body);
        if (asset.mime == "text/html") asset.csp = csp;
        return asset;
    }
    return Err{"asset not found: " + key};
}

}  // namespace vebo
