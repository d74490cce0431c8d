// Release versions: semantic versions, compared as the feed's and ours.
#include <string>
#include <vector>

#include "host/split.hpp"
#include "host/updater.hpp"

namespace vebo {

namespace {

// An empty pre means a full release.
struct Version {
    std::uint64_t core[3] = {0, 0, 0};
    std::vector<std::string> pre;
};

bool all_digits(const std::string& s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

// Build metadata is cut before the dash is looked for, so the dash in "1.2.3+a-b" does not start a
// pre-release. "v1.2.3-rc.1+x" gives core 1, 2, 3 and pre "rc", "1".
std::optional<Version> parse_version(std::string text) {
    if (!text.empty() && (text[0] == 'v' || text[0] == 'V')) text.erase(0, 1);
    text = text.substr(0, text.find('+'));
    auto dash = text.find('-');
    Version v;
    if (dash != std::string::npos) {
        v.pre = split(text.substr(dash + 1), '.');
        for (const auto& id : v.pre) {
            if (id.empty()) return std::nullopt;
        }
        text.erase(dash);
    }
    auto core = split(text, '.');
    if (core.size() != 3) return std::nullopt;
    for (int i = 0; i < 3; ++i) {
        // Eighteen digits always fit in 64 bits, so stoull cannot throw; the digit check also
        // refuses signs and spaces, which stoull would accept.
        if (!all_digits(core[i]) || core[i].size() > 18) return std::nullopt;
        v.core[i] = std::stoull(core[i]);
    }
    return v;
}

// Numbers are compared as text, so their length cannot overflow anything: "9" sorts before "10"
// because it is shorter, and at equal length text order is numeric order.
int compare_identifiers(const std::string& a, const std::string& b) {
    bool an = all_digits(a), bn = all_digits(b);
    if (an && bn) {
        if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
        return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
    }
    if (an != bn) return an ? -1 : 1;  // numeric identifiers sort first
    int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace

std::optional<int> compare_versions(const std::string& a, const std::string& b) {
    auto va = parse_version(a), vb = parse_version(b);
    if (!va || !vb) return std::nullopt;
    for (int i = 0; i < 3; ++i) {
        if (va->core[i] != vb->core[i]) return va->core[i] < vb->core[i] ? -1 : 1;
    }
    // A pre-release comes before its release.
    if (va->pre.empty() || vb->pre.empty()) return va->pre.empty() == vb->pre.empty() ? 0 : (va->pre.empty() ? 1 : -1);
    // The first differing identifier decides. If one list runs out first, the shorter is older:
    // 1.0.0-alpha comes before 1.0.0-alpha.1.
    for (std::size_t i = 0; i < va->pre.size() && i < vb->pre.size(); ++i) {
        if (int c = compare_identifiers(va->pre[i], vb->pre[i])) return c;
    }
    if (va->pre.size() == vb->pre.size()) return 0;
    return va->pre.size() < vb->pre.size() ? -1 : 1;
}

}  // namespace vebo
