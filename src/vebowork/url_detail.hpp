// Byte-level helpers shared by the URL parser's parts. Every byte of a multi-byte UTF-8
// sequence is at least 0x80, and every percent-encode set holds all code points above
// U+007E, so encoding byte by byte gives the standard's result.
#pragma once

#include <string>

namespace vebo {

inline bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

inline void append_percent(std::string& out, char c) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    auto b = static_cast<unsigned char>(c);
    out += '%';
    out += kHex[b >> 4];
    out += kHex[b & 0xF];
}

inline bool in_c0_set(unsigned char b) { return b < 0x20 || b > 0x7E; }

inline void percent_encode_c0(std::string& out, char c) {
    if (in_c0_set(static_cast<unsigned char>(c))) append_percent(out, c);
    else out += c;
}

}  // namespace vebo
