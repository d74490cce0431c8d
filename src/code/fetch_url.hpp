// One GET of a web page for the coding agent's fetch_url. Redirects are answered, never followed,
// so the front end can check every host on the way against its allow-list and the user.
#pragma once

#include <cstddef>
#include <string>

#include "host/result.hpp"

namespace vebo {

struct FetchLimits {
    long timeout_ms = 20'000;
    std::size_t max_bytes = 5 * 1024 * 1024;  // a longer body is cut here
};

// {status, location, contentType, text}: location and contentType are null when absent; the text
// is the body read as UTF-8 with invalid sequences replaced.
Result<json> fetch_page(const std::string& url, const std::string& user_agent, const FetchLimits& limits = {});

// Run on a pool thread. Sends the user agent "VeboCode/0.1 (+<service origin>)".
Result<json> code_fetch_url(const std::string& url);

}  // namespace vebo
