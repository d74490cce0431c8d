/*
 * Validation, repair and trimming all walk their input with sequence_at, which gives the length of
 * a well-formed sequence (1 to 4) or 0 with the length of the bad part. Callers advance by
 * whichever applies, so a loop gains at least one byte each turn and ends. Only utf8_lossy builds
 * a new string; the trimmed view still points into the caller's bytes, which must outlive it.
 */
#include "base/text.hpp"

#include <cstring>

namespace vebo {

namespace {

// Length of the well-formed UTF-8 sequence at `i`, or 0 when it is ill-formed; then
// `bad` is the length of its maximal ill-formed part (at least 1).
std::size_t sequence_at(std::string_view s, std::size_t i, std::size_t& bad) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char b = byte(i);
    bad = 1;
    if (b < 0x80) return 1;
    std::size_t len;
    unsigned char lo = 0x80, hi = 0xBF;  // range of the second byte
    // 80 to BF are continuation bytes, and C0 and C1 could only begin overlong forms of ASCII, so
    // none of them may start a sequence and they end at the final else.
    if (b >= 0xC2 && b <= 0xDF) {
        len = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        len = 3;
        if (b == 0xE0) lo = 0xA0;  // no overlong forms
        if (b == 0xED) hi = 0x9F;  // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        len = 4;
        if (b == 0xF0) lo = 0x90;
        if (b == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
    } else {
        return 0;
    }
    // k is the number of bytes accepted so far, so the bad part leaves out the byte that broke the
    // sequence. E2 82 41 gives bad = 2, and 41 is then read afresh as "A".
    for (std::size_t k = 1; k < len; ++k) {
        if (i + k >= s.size()) return bad = k, 0;
        unsigned char c = byte(i + k);
        bool ok = k == 1 ? (c >= lo && c <= hi) : (c >= 0x80 && c <= 0xBF);
        if (!ok) return bad = k, 0;
    }
    return len;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
    for (std::size_t i = 0, bad = 0; i < bytes.size();) {
        std::size_t len = sequence_at(bytes, i, bad);
        if (len == 0) return false;
        i += len;
    }
    return true;
}

std::size_t end_of_whole_sequences(std::string_view bytes) {
    std::size_t i = bytes.size();
    // A sequence has at most three continuation bytes, so no more are stepped over to reach its
    // first byte. For 61 E2 82, i goes from 3 to 2 and then to 1, the place of E2; the bad part of
    // 2 reaches the end, so the answer is 1.
    for (int k = 0; k < 3 && i > 0 && (static_cast<unsigned char>(bytes[i - 1]) & 0xC0) == 0x80; ++k) --i;
    // Empty input, or nothing but continuation bytes: no sequence was begun, so there is none to
    // drop.
    if (i == 0) return bytes.size();
    --i;
    std::size_t bad = 0;
    // Ill-formed only for want of the bytes that would follow: a sequence cut short.
    if (sequence_at(bytes, i, bad) == 0 && i + bad >= bytes.size()) return i;
    return bytes.size();
}

std::string utf8_lossy(std::string_view bytes) {
    if (is_valid_utf8(bytes)) return std::string(bytes);
    std::string out;
    // A bad part of one byte becomes three, so the result can outgrow the input; the spare room
    // only saves reallocations.
    out.reserve(bytes.size() + 16);
    for (std::size_t i = 0, bad = 0; i < bytes.size();) {
        std::size_t len = sequence_at(bytes, i, bad);
        if (len == 0) {
            out += "\xEF\xBF\xBD";
            i += bad;
        } else {
            out.append(bytes.substr(i, len));
            i += len;
        }
    }
    return out;
}

namespace {

bool is_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

// `len` must be what sequence_at gave for `i`, as nothing is checked again here. E2 80 A8 gives
// 0x2000 | 0 | 0x28, which is U+2028.
char32_t decode(std::string_view s, std::size_t i, std::size_t len) {
    auto b = [&](std::size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(s[i + k])); };
    switch (len) {
        case 1: return b(0);
        case 2: return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
        case 3: return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
        default: return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
    }
}

}  // namespace

std::string_view trim_unicode_space(std::string_view text) {
    std::size_t bad = 0;
    while (!text.empty()) {
        std::size_t len = sequence_at(text, 0, bad);
        if (len == 0 || !is_space(decode(text, 0, len))) break;
        text.remove_prefix(len);
    }
    while (!text.empty()) {
        std::size_t start = text.size() - 1;
        while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
        std::size_t len = sequence_at(text, start, bad);
        // The sequence has to end exactly where the text does. A length of 0 never equals the
        // remainder, which is at least 1, so decode is not reached for ill-formed bytes.
        if (len != text.size() - start || !is_space(decode(text, start, len))) break;
        text.remove_suffix(len);
    }
    return text;
}

}  // namespace vebo
