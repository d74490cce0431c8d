// Failure of a command whose body has not been built yet.
#pragma once

#include <string>

#include "host/result.hpp"

namespace vebo {

inline Err not_ready(const std::string& command) { return Err{"Comando ainda não disponível: " + command}; }

}  // namespace vebo
