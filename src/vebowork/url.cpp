// The basic URL parser's state machine, without a base URL or a state override, and the
// URL serialiser.
#include "vebowork/url.hpp"

#include "vebowork/url_detail.hpp"

namespace vebo {

namespace {

constexpr int kEof = -1;

enum class State {
    SchemeStart, Scheme, SpecialAuthoritySlashes, SpecialAuthorityIgnoreSlashes, PathOrAuthority, Authority,
    Host, Port, File, FileSlash, FileHost, PathStart, Path, OpaquePath, Query, Fragment
};

// Also settles which schemes are special: those with a default port here, plus file.
std::optional<std::uint16_t> default_port(const std::string& scheme) {
    if (scheme == "http" || scheme == "ws") return 80;
    if (scheme == "https" || scheme == "wss") return 443;
    if (scheme == "ftp") return 21;
    return std::nullopt;
}

bool is_special(const std::string& scheme) { return scheme == "file" || default_port(scheme).has_value(); }

bool is_alpha(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(int c) { return c >= '0' && c <= '9'; }
char lower(int c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); }

// The sets grow from query to path to userinfo, each adding to the one before; the fragment set
// stands apart, with the backtick but not '#'.
bool in_fragment_set(unsigned char b) { return in_c0_set(b) || b == ' ' || b == '"' || b == '<' || b == '>' || b == '`'; }
bool in_query_set(unsigned char b) { return in_c0_set(b) || b == ' ' || b == '"' || b == '#' || b == '<' || b == '>'; }
bool in_special_query_set(unsigned char b) { return in_query_set(b) || b == '\''; }
bool in_path_set(unsigned char b) {
    return in_query_set(b) || b == '?' || b == '^' || b == '`' || b == '{' || b == '}';
}
bool in_userinfo_set(unsigned char b) {
    return in_path_set(b) || b == '/' || b == ':' || b == ';' || b == '=' || b == '@' || (b >= '[' && b <= ']') ||
           b == '|';
}

template <class Set>
void encode_into(std::string& out, char c, Set set) {
    if (set(static_cast<unsigned char>(c))) append_percent(out, c);
    else out += c;
}

// With normalized set only "C:" matches; without it "C|" does too.
bool windows_drive_letter(std::string_view s, bool normalized) {
    return s.size() == 2 && is_alpha(s[0]) && (s[1] == ':' || (!normalized && s[1] == '|'));
}

std::string lower_copy(std::string_view s) {
    std::string out;
    for (char c : s) out += lower(static_cast<unsigned char>(c));
    return out;
}

// Path text is never percent-decoded, so an encoded dot has to be recognised here: "%2E" counts as
// ".", and ".%2e" as "..".
bool single_dot(std::string_view s) { return s == "." || lower_copy(s) == "%2e"; }
bool double_dot(std::string_view s) {
    auto l = lower_copy(s);
    return l == ".." || l == ".%2e" || l == "%2e." || l == "%2e%2e";
}

void shorten_path(Url& url) {
    if (url.scheme == "file" && url.path.size() == 1 && windows_drive_letter(url.path[0], true)) return;
    if (!url.path.empty()) url.path.pop_back();
}

std::string_view trim_controls(std::string_view in) {
    while (!in.empty() && static_cast<unsigned char>(in.front()) <= 0x20) in.remove_prefix(1);
    while (!in.empty() && static_cast<unsigned char>(in.back()) <= 0x20) in.remove_suffix(1);
    return in;
}

class Parser {
public:
    // Tabs and line breaks are dropped wherever they stand, so "ht\ntps:" reads as "https:";
    // spaces go only at the two ends, with the control bytes.
    explicit Parser(std::string_view input) {
        for (char c : trim_controls(input)) {
            if (c != '\t' && c != '\n' && c != '\r') s_ += c;
        }
    }

    // Each turn hands one byte to step and then advances. A state that wants its byte read again
    // by the next state lowers p_ by one first, which this advance cancels. After the last byte
    // kEof goes through step as well, so that each state can store what it has gathered.
    std::optional<Url> run() {
        const long end = static_cast<long>(s_.size());
        for (;; ++p_) {
            // The cast keeps bytes from 0x80 up positive; a plain char of 0xFF could equal kEof.
            int c = p_ >= 0 && p_ < end ? static_cast<unsigned char>(s_[p_]) : kEof;
            if (!step(c)) return std::nullopt;
            if (p_ >= end) break;  // a state that gives EOF back sets the pointer before it again
        }
        return url_;
    }

private:
    std::string_view rest_after(long i) const {
        return i < static_cast<long>(s_.size()) ? std::string_view(s_).substr(i) : std::string_view();
    }
    bool special() const { return is_special(url_.scheme); }
    // A backslash counts as a slash for special schemes only.
    bool ends_part(int c) const { return c == kEof || c == '/' || c == '?' || c == '#' || (special() && c == '\\'); }

    // Opaque is asked for by non-special schemes, whose hosts are neither lower-cased nor read as
    // IPv4.
    bool set_host(bool opaque) {
        auto host = parse_host(buffer_, opaque);
        if (!host) return false;
        url_.host = host->text;
        url_.host_kind = host->kind;
        buffer_.clear();
        return true;
    }

    // A slash leads to `next`; anything else is read again as the start of the path.
    void slash_then(int c, State next) {
        if (c == '/' || c == '\\') {
            state_ = next;
        } else {
            state_ = State::Path;
            --p_;
        }
    }
    void start_query() {
        url_.query = std::string();
        state_ = State::Query;
    }
    void start_fragment() {
        url_.fragment = std::string();
        state_ = State::Fragment;
    }

    bool step(int c) {
        switch (state_) {
            case State::SchemeStart:
                if (!is_alpha(c)) return false;  // no base URL: a relative reference cannot resolve
                buffer_ += lower(c);
                state_ = State::Scheme;
                return true;
            case State::Scheme:
                if (is_alpha(c) || is_digit(c) || c == '+' || c == '-' || c == '.') {
                    buffer_ += lower(c);
                    return true;
                }
                if (c != ':') return false;
                url_.scheme = buffer_;
                buffer_.clear();
                if (url_.scheme == "file") {
                    state_ = State::File;
                } else if (special()) {
                    state_ = State::SpecialAuthoritySlashes;
                } else if (!rest_after(p_ + 1).empty() && s_[p_ + 1] == '/') {
                    state_ = State::PathOrAuthority;
                    ++p_;
                } else {
                    url_.opaque_path = true;
                    // The one entry must exist before OpaquePath appends to it: "mailto:x" gives a
                    // path of just "x".
                    url_.path.assign(1, std::string());
                    state_ = State::OpaquePath;
                }
                return true;
            case State::SpecialAuthoritySlashes:
                state_ = State::SpecialAuthorityIgnoreSlashes;
                if (c == '/' && rest_after(p_ + 1).substr(0, 1) == "/") ++p_;
                else --p_;
                return true;
            case State::SpecialAuthorityIgnoreSlashes:
                if (c != '/' && c != '\\') {
                    state_ = State::Authority;
                    --p_;
                }
                return true;
            case State::PathOrAuthority:
                if (c == '/') {
                    state_ = State::Authority;
                } else {
                    state_ = State::Path;
                    --p_;
                }
                return true;
            case State::Authority:
                if (c == '@') {
                    // A further '@' shows that the earlier one was part of the credentials:
                    // "u@v@h" gives user name "u%40v" and host h. Userinfo encoding leaves '%'
                    // alone, so the "%40" is not encoded twice.
                    if (at_sign_seen_) buffer_ = "%40" + buffer_;
                    at_sign_seen_ = true;
                    for (char b : buffer_) {
                        // Only the first ':' divides name from password; later ones are encoded
                        // into the password, so "a:b:c@" gives "a" and "b%3Ac".
                        if (b == ':' && !password_token_seen_) {
                            password_token_seen_ = true;
                            continue;
                        }
                        encode_into(password_token_seen_ ? url_.password : url_.username, b, in_userinfo_set);
                    }
                    buffer_.clear();
                } else if (ends_part(c)) {
                    if (at_sign_seen_ && buffer_.empty()) return false;
                    p_ -= static_cast<long>(buffer_.size()) + 1;
                    buffer_.clear();
                    state_ = State::Host;
                } else {
                    buffer_ += static_cast<char>(c);
                }
                return true;
            case State::Host:
                // Inside brackets ':' belongs to an IPv6 address and does not begin a port.
                if (c == ':' && !inside_brackets_) {
                    if (buffer_.empty()) return false;
                    if (!set_host(!special())) return false;
                    state_ = State::Port;
                } else if (ends_part(c)) {
                    --p_;
                    if (special() && buffer_.empty()) return false;
                    if (!set_host(!special())) return false;
                    state_ = State::PathStart;
                } else {
                    if (c == '[') inside_brackets_ = true;
                    if (c == ']') inside_brackets_ = false;
                    buffer_ += static_cast<char>(c);
                }
                return true;
            case State::Port:
                if (is_digit(c)) {
                    buffer_ += static_cast<char>(c);
                    return true;
                }
                if (!ends_part(c)) return false;
                if (!buffer_.empty()) {
                    unsigned long port = 0;
                    for (char d : buffer_) {
                        port = port * 10 + (d - '0');
                        // Tested after each digit, so a long run of digits ends here before the
                        // number can overflow.
                        if (port > 65535) return false;
                    }
                    if (default_port(url_.scheme) == port) url_.port.reset();
                    else url_.port = static_cast<std::uint16_t>(port);
                    buffer_.clear();
                }
                state_ = State::PathStart;
                --p_;
                return true;
            case State::File:
                // Set even when no host follows, because href writes "//" only for a host that is
                // present.
                url_.host = std::string();
                url_.host_kind = HostKind::Empty;
                slash_then(c, State::FileSlash);
                return true;
            case State::FileSlash:
                slash_then(c, State::FileHost);
                return true;
            case State::FileHost:
                if (c == kEof || c == '/' || c == '\\' || c == '?' || c == '#') {
                    --p_;
                    if (windows_drive_letter(buffer_, false)) {
                        state_ = State::Path;  // the drive letter stays in the buffer for the path
                    } else if (buffer_.empty()) {
                        url_.host = std::string();
                        state_ = State::PathStart;
                    } else {
                        if (!set_host(false)) return false;
                        if (url_.host == "localhost") url_.host = std::string(), url_.host_kind = HostKind::Empty;
                        state_ = State::PathStart;
                    }
                } else {
                    buffer_ += static_cast<char>(c);
                }
                return true;
            case State::PathStart:
                if (special()) {
                    state_ = State::Path;
                    if (c != '/' && c != '\\') --p_;
                } else if (c == '?') {
                    start_query();
                } else if (c == '#') {
                    start_fragment();
                } else if (c != kEof) {
                    state_ = State::Path;
                    if (c != '/') --p_;
                }
                return true;
            case State::Path:
                if (c == kEof || c == '/' || (special() && c == '\\') || c == '?' || c == '#') {
                    bool slash = c == '/' || (special() && c == '\\');
                    if (double_dot(buffer_)) {
                        shorten_path(url_);
                        // Dots that end the path leave an empty segment for the closing slash:
                        // "/a/b/.." becomes "a" and "", which is "/a/".
                        if (!slash) url_.path.emplace_back();
                    } else if (single_dot(buffer_)) {
                        if (!slash) url_.path.emplace_back();
                    } else {
                        if (url_.scheme == "file" && url_.path.empty() && windows_drive_letter(buffer_, false)) {
                            buffer_[1] = ':';
                        }
                        url_.path.push_back(buffer_);
                    }
                    buffer_.clear();
                    if (c == '?') start_query();
                    else if (c == '#') start_fragment();
                } else {
                    encode_into(buffer_, static_cast<char>(c), in_path_set);
                }
                return true;
            case State::OpaquePath:
                if (c == '?') {
                    start_query();
                } else if (c == '#') {
                    start_fragment();
                } else if (c != kEof) {
                    percent_encode_c0(url_.path[0], static_cast<char>(c));
                }
                return true;
            case State::Query:
                if (c == '#' || c == kEof) {
                    // Encoding waits for the end of the query; a special scheme also encodes the
                    // apostrophe.
                    for (char b : buffer_) {
                        if (special()) encode_into(*url_.query, b, in_special_query_set);
                        else encode_into(*url_.query, b, in_query_set);
                    }
                    buffer_.clear();
                    if (c == '#') start_fragment();
                } else {
                    buffer_ += static_cast<char>(c);
                }
                return true;
            case State::Fragment:
                if (c != kEof) encode_into(*url_.fragment, static_cast<char>(c), in_fragment_set);
                return true;
        }
        return false;
    }

    std::string s_;
    long p_ = 0;
    State state_ = State::SchemeStart;
    // Shared by the states in turn: each clears the text it has stored, or it would run into the
    // next part of the URL.
    std::string buffer_;
    bool at_sign_seen_ = false;
    bool inside_brackets_ = false;
    bool password_token_seen_ = false;
    Url url_;
};

}  // namespace

std::optional<Url> parse_url(std::string_view input) { return Parser(input).run(); }

std::string Url::href() const {
    std::string out = scheme + ":";
    if (host) {
        out += "//";
        if (!username.empty() || !password.empty()) {
            out += username;
            if (!password.empty()) out += ":" + password;
            out += "@";
        }
        out += *host;
        if (port) out += ":" + std::to_string(*port);
    }
    if (opaque_path) {
        out += path.empty() ? std::string() : path[0];
    } else {
        // Without a host, a path that begins with an empty segment would be written "//" and read
        // back as a host, so "/." goes first: segments "" and "b" under scheme a give "a:/.//b".
        if (!host && path.size() > 1 && path[0].empty()) out += "/.";
        for (const auto& segment : path) out += "/" + segment;
    }
    // A query that is present but empty still writes its '?'; an absent one does not.
    if (query) out += "?" + *query;
    if (fragment) out += "#" + *fragment;
    return out;
}

}  // namespace vebo
