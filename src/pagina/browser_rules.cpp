/*
 * Decides whether one DevTools message may pass. check_message parses the JSON, looks its method
 * up in a fixed table and, for the two entries that carry a check, tests the url inside params as
 * well. A method outside the table is refused, and nothing is kept between calls.
 */
#include "pagina/browser_rules.hpp"

#include <algorithm>
#include <array>
#include <cctype>

namespace vebo {

namespace {

enum class Check { None, NavigateUrl, BlankTarget };

struct Allowed {
    std::string_view method;
    Check check;
};

// The size must equal the number of entries: a spare slot would hold an empty method with
// Check::None, and a message without a method would then match it.
constexpr std::array<Allowed, 16> kAllowed = {{
    {"Log.enable", Check::None},
    {"Page.enable", Check::None},
    {"Fetch.enable", Check::None},
    {"Browser.close", Check::None},
    {"Page.navigate", Check::NavigateUrl},
    {"Runtime.enable", Check::None},
    {"Network.enable", Check::None},
    {"Runtime.evaluate", Check::None},
    {"Browser.getVersion", Check::None},
    {"Target.closeTarget", Check::None},
    {"Target.createTarget", Check::BlankTarget},
    {"Fetch.fulfillRequest", Check::None},
    {"Target.attachToTarget", Check::None},
    {"Emulation.setDeviceMetricsOverride", Check::None},
    {"Emulation.setTouchEmulationEnabled", Check::None},
    {"Page.addScriptToEvaluateOnNewDocument", Check::None},
}};

// A missing url, or one that is not a string, becomes "", which both address checks refuse.
std::string param_url(const json& params) {
    if (!params.is_object()) return "";
    auto it = params.find("url");
    return it != params.end() && it->is_string() ? it->get<std::string>() : "";
}

}  // namespace

bool url_permitido(std::string_view url) {
    if (url == "about:blank") return true;
    std::string_view rest;
    if (url.substr(0, 7) == "http://") {
        rest = url.substr(7);
    } else if (url.substr(0, 8) == "https://") {
        rest = url.substr(8);
    } else {
        return false;
    }
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    if (authority.find('@') != std::string_view::npos) return false;
    std::string_view host;
    if (!authority.empty() && authority[0] == '[') {
        // For "[::1]:8080" the bracket is found at 4, so three characters from 1 give "::1".
        host = authority.substr(1, authority.find(']') - 1);
    } else {
        host = authority.substr(0, authority.find(':'));
    }
    if (host.empty()) return false;
    std::string lower(host);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return c < 0x80 ? static_cast<char>(std::tolower(c)) : static_cast<char>(c); });
    return lower == "localhost" || lower == "127.0.0.1" || lower == "::1" || lower == "projeto.localhost";
}

Result<std::monostate> check_message(const std::string& message) {
    json value = json::parse(message, nullptr, false);
    if (value.is_discarded()) return Err{"mensagem inválida"};
    std::string method;
    json params;
    // JSON that is not an object, or has no text method, leaves the method empty, so the lookup
    // below refuses it.
    if (value.is_object()) {
        if (auto it = value.find("method"); it != value.end() && it->is_string()) method = it->get<std::string>();
        if (auto it = value.find("params"); it != value.end()) params = *it;
    }
    const Err refused{kNotAllowedPrefix + method};
    auto allowed = std::find_if(kAllowed.begin(), kAllowed.end(), [&](const Allowed& a) { return a.method == method; });
    if (allowed == kAllowed.end()) return refused;
    switch (allowed->check) {
        case Check::None: break;
        case Check::NavigateUrl:
            if (!url_permitido(param_url(params))) return refused;
            break;
        case Check::BlankTarget:
            if (param_url(params) != "about:blank") return refused;
            break;
    }
    return std::monostate{};
}

}  // namespace vebo
