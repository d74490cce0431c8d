// What the page may ask a headless browser to do: a fixed list of DevTools methods, and
// navigation only to this computer's own pages.
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "host/result.hpp"

namespace vebo {

inline constexpr const char* kNotAllowedPrefix = "comando do browser não permitido: ";

// about:blank, or http(s) to localhost, 127.0.0.1, [::1] or projeto.localhost.
bool url_permitido(std::string_view url);

// Passes one DevTools message, or gives "mensagem inválida" / the refusal naming its method.
Result<std::monostate> check_message(const std::string& message);

}  // namespace vebo
