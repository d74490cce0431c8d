// Host parsing: IPv6 and IPv4 literals (every form a browser accepts: decimal, octal, hex,
// fewer than four parts), international names to ASCII through libidn2, opaque hosts.
#include <idn2.h>

#include <array>
#include <cstdlib>
#include <memory>

#include "vebowork/url.hpp"
#include "vebowork/url_detail.hpp"

namespace vebo {

namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
}

// Decodes once, so "%2541" becomes "%41" and no further. A '%' without two hex digits stays as it
// is, and parse_host then refuses the name for containing it.
std::string percent_decode(std::string_view in) {
    std::string out;
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] == '%' && i + 2 < in.size() && is_hex(in[i + 1]) && is_hex(in[i + 2])) {
            out += static_cast<char>(hex_value(in[i + 1]) * 16 + hex_value(in[i + 2]));
            i += 2;
        } else {
            out += in[i];
        }
    }
    return out;
}

bool valid_utf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        // The leading bits give the sequence length: 0xC3 >> 5 is 6, so two bytes. A continuation
        // byte at the start matches nothing and yields 0.
        std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        std::uint32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
        for (std::size_t k = 1; k < n; ++k) {
            auto d = static_cast<unsigned char>(s[i + k]);
            if ((d >> 6) != 2) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        static constexpr std::uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        // Refuses forms longer than needed, such as C0 AF, which decodes to 0x2F though two bytes
        // start at 0x80, and also surrogates and values past the Unicode range.
        if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += n;
    }
    return true;
}

bool forbidden_host_code_point(unsigned char c) {
    switch (c) {
        case 0x00: case '\t': case '\n': case '\r': case ' ': case '#': case '/': case ':':
        case '<': case '>': case '?': case '@': case '[': case '\\': case ']': case '^': case '|':
            return true;
        default:
            return false;
    }
}

bool forbidden_domain_code_point(unsigned char c) {
    return forbidden_host_code_point(c) || c <= 0x1F || c == '%' || c == 0x7F;
}

// Returns at least one part, which lets callers use back(); "a." gives "a" and "". The parts are
// views into the argument and must not outlive its text.
std::vector<std::string_view> split_dots(std::string_view s) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        auto dot = s.find('.', start);
        parts.push_back(s.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos) return parts;
        start = dot + 1;
    }
}

// The IPv4 number parser; values beyond 2^40 saturate, which every caller refuses anyway.
std::optional<std::uint64_t> ipv4_number(std::string_view in) {
    if (in.empty()) return std::nullopt;
    int radix = 10;
    // After the prefix nothing need follow: "0x" is 0. A single "0" is too short for the octal
    // case and stays decimal.
    if (in.size() >= 2 && in[0] == '0' && (in[1] == 'x' || in[1] == 'X')) {
        radix = 16;
        in.remove_prefix(2);
    } else if (in.size() >= 2 && in[0] == '0') {
        radix = 8;
        in.remove_prefix(1);
    }
    std::uint64_t value = 0;
    for (char c : in) {
        int d;
        if (radix == 16 && is_hex(c)) d = hex_value(c);
        else if (c >= '0' && c <= '9' && c - '0' < radix) d = c - '0';
        else return std::nullopt;
        // Growth stops past 2^40, so the product stays far below 64 bits however many digits come.
        value = value > (std::uint64_t(1) << 40) ? value : value * radix + d;
    }
    return value;
}

// Decides that a name has to be an IPv4 address, with a trailing dot ignored. Once it says yes,
// parse_host refuses the host if parse_ipv4 fails and does not fall back to a domain, so "a.1" is
// no valid host.
bool ends_in_a_number(std::string_view domain) {
    auto parts = split_dots(domain);
    if (parts.back().empty()) {
        if (parts.size() == 1) return false;
        parts.pop_back();
    }
    auto last = parts.back();
    bool digits = !last.empty();
    for (char c : last) digits = digits && c >= '0' && c <= '9';
    // The digit test catches "09", which fails as an octal number but still looks like one.
    return digits || ipv4_number(last).has_value();
}

std::optional<std::string> parse_ipv4(std::string_view in) {
    auto parts = split_dots(in);
    if (parts.back().empty() && parts.size() > 1) parts.pop_back();
    if (parts.size() > 4) return std::nullopt;
    std::vector<std::uint64_t> numbers;
    for (auto p : parts) {
        auto n = ipv4_number(p);
        if (!n) return std::nullopt;
        numbers.push_back(*n);
    }
    for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
        if (numbers[i] > 255) return std::nullopt;
    }
    // The last part fills all bytes the others leave: one part may go up to 2^32 - 1, four parts
    // leave it 255. For "127.1" the limit is 2^24, and 1 + (127 << 24) gives 127.0.0.1.
    if (numbers.back() >= (std::uint64_t(1) << (8 * (5 - numbers.size())))) return std::nullopt;
    std::uint64_t ipv4 = numbers.back();
    for (std::size_t i = 0; i + 1 < numbers.size(); ++i) ipv4 += numbers[i] << (8 * (3 - i));
    std::string out;
    for (int shift = 24; shift >= 0; shift -= 8) {
        if (!out.empty()) out += '.';
        out += std::to_string((ipv4 >> shift) & 0xFF);
    }
    return out;
}

std::optional<std::string> parse_ipv6(std::string_view in) {
    std::array<std::uint16_t, 8> address{};
    int piece = 0;
    int compress = -1;
    std::size_t p = 0;
    // Reads past the end give a zero byte, which matches no digit, ':' or '.', so lookahead needs
    // no bounds test.
    auto at = [&](std::size_t i) -> char { return i < in.size() ? in[i] : '\0'; };
    if (at(p) == ':') {
        if (at(p + 1) != ':') return std::nullopt;
        p += 2;
        // Remembers the piece after the "::"; its missing zeros are put in once the total is
        // known.
        compress = ++piece;
    }
    while (p < in.size()) {
        if (piece == 8) return std::nullopt;
        if (at(p) == ':') {
            if (compress != -1) return std::nullopt;
            ++p;
            compress = ++piece;
            continue;
        }
        unsigned value = 0;
        int length = 0;
        while (length < 4 && p < in.size() && is_hex(at(p))) {
            value = value * 16 + hex_value(at(p));
            ++p;
            ++length;
        }
        if (at(p) == '.') {
            if (length == 0) return std::nullopt;
            // The digits just read as hex were the first decimal number, so go back to them. The
            // dotted tail fills two pieces, hence at most six may come before it.
            p -= length;
            if (piece > 6) return std::nullopt;
            int numbers_seen = 0;
            while (p < in.size()) {
                int ipv4_piece = -1;
                if (numbers_seen > 0) {
                    if (at(p) == '.' && numbers_seen < 4) ++p;
                    else return std::nullopt;
                }
                if (!(at(p) >= '0' && at(p) <= '9')) return std::nullopt;
                while (at(p) >= '0' && at(p) <= '9') {
                    int number = at(p) - '0';
                    if (ipv4_piece == -1) ipv4_piece = number;
                    else if (ipv4_piece == 0) return std::nullopt;
                    else ipv4_piece = ipv4_piece * 10 + number;
                    if (ipv4_piece > 255) return std::nullopt;
                    ++p;
                }
                // Two decimal numbers share one piece: 192 then 168 makes 0xC0A8.
                address[piece] = static_cast<std::uint16_t>(address[piece] * 0x100 + ipv4_piece);
                ++numbers_seen;
                if (numbers_seen == 2 || numbers_seen == 4) ++piece;
            }
            if (numbers_seen != 4) return std::nullopt;
            break;
        } else if (at(p) == ':') {
            ++p;
            // The text may not end in a single ':'.
            if (p >= in.size()) return std::nullopt;
        } else if (p < in.size()) {
            return std::nullopt;
        }
        address[piece] = static_cast<std::uint16_t>(value);
        ++piece;
    }
    if (compress != -1) {
        int swaps = piece - compress;
        piece = 7;
        // Moves the pieces read after "::" to the end, last one first, leaving zeros behind. For
        // "::1" the 1 sits in piece 1 with compress 1, so one swap takes it to piece 7.
        while (piece != 0 && swaps > 0) {
            std::swap(address[piece], address[compress + swaps - 1]);
            --piece;
            --swaps;
        }
    } else if (piece != 8) {
        return std::nullopt;
    }
    // Serialise: the first longest run of two or more zero pieces becomes "::".
    int best = -1, best_len = 1;
    for (int i = 0; i < 8;) {
        int j = i;
        while (j < 8 && address[j] == 0) ++j;
        // Strictly longer, so the first of two equal runs wins; starting from 1 leaves a lone zero
        // piece written out.
        if (j - i > best_len) best = i, best_len = j - i;
        i = j == i ? i + 1 : j;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out = "[";
    bool ignore0 = false;
    for (int i = 0; i < 8; ++i) {
        if (ignore0 && address[i] == 0) continue;
        ignore0 = false;
        if (best == i) {
            // Elsewhere the piece before has already written one ':', so a second completes the
            // "::".
            out += i == 0 ? "::" : ":";
            ignore0 = true;
            continue;
        }
        std::string hex;
        for (unsigned v = address[i]; v; v >>= 4) hex.insert(hex.begin(), kHex[v & 0xF]);
        out += hex.empty() ? "0" : hex;
        if (i != 7) out += ':';
    }
    return out + "]";
}

bool needs_idna(std::string_view domain) {
    for (char c : domain) {
        if (static_cast<unsigned char>(c) >= 0x80) return true;
    }
    // Labels with the prefix "xn--" are ASCII but go to libidn2 as well; | 0x20 makes the letter
    // test ignore case.
    for (auto label : split_dots(domain)) {
        if (label.size() >= 4 && (label[0] | 0x20) == 'x' && (label[1] | 0x20) == 'n' && label[2] == '-' && label[3] == '-') {
            return true;
        }
    }
    return false;
}

// UTS #46 ToASCII without the strict options. Plain ASCII names only need lower case, which
// also keeps libidn2's DNS length limits (not part of the URL standard) away from them.
std::optional<std::string> domain_to_ascii(const std::string& domain) {
    if (!needs_idna(domain)) {
        std::string out = domain;
        for (char& c : out) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
        return out;
    }
    char* raw = nullptr;
    if (idn2_to_ascii_8z(domain.c_str(), &raw, IDN2_NONTRANSITIONAL) != IDN2_OK) return std::nullopt;
    // libidn2 allocates the result, and owned frees it once the copy has been made.
    std::unique_ptr<char, decltype(&std::free)> owned(raw, &std::free);
    return std::string(raw);
}

}  // namespace

std::optional<ParsedHost> parse_host(std::string_view input, bool opaque) {
    if (!input.empty() && input.front() == '[') {
        // This also refuses a lone "[", so the substr length below cannot wrap.
        if (input.back() != ']') return std::nullopt;
        auto v6 = parse_ipv6(input.substr(1, input.size() - 2));
        if (!v6) return std::nullopt;
        return ParsedHost{*v6, HostKind::IPv6};
    }
    if (opaque) {
        for (char c : input) {
            if (forbidden_host_code_point(static_cast<unsigned char>(c))) return std::nullopt;
        }
        std::string out;
        for (char c : input) percent_encode_c0(out, c);
        return ParsedHost{out, out.empty() ? HostKind::Empty : HostKind::Opaque};
    }
    // The order matters: forbidden characters and the IPv4 test are checked on the decoded, mapped
    // name, so that "%2F" is caught as '/' and "%31.1" is read as 1.0.0.1.
    std::string domain = percent_decode(input);
    if (!valid_utf8(domain)) return std::nullopt;
    auto ascii = domain_to_ascii(domain);
    if (!ascii || ascii->empty()) return std::nullopt;
    for (char c : *ascii) {
        if (forbidden_domain_code_point(static_cast<unsigned char>(c))) return std::nullopt;
    }
    if (ends_in_a_number(*ascii)) {
        auto v4 = parse_ipv4(*ascii);
        if (!v4) return std::nullopt;
        return ParsedHost{*v4, HostKind::IPv4};
    }
    return ParsedHost{*ascii, HostKind::Domain};
}

}  // namespace vebo
