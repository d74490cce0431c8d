// Keeps a requested path inside an approved project folder, with links resolved.
#pragma once

#include <string>

#include "host/result.hpp"

namespace vebo {

inline constexpr const char* kBadPath = "Caminho inválido.";
inline constexpr const char* kOutsidePrefix = "caminho fora do projeto: ";

// `root` is the canonical folder `approved` gave; `requested` is absolute or relative to
// it. Gives the path to use: every part of it that exists is resolved through its links
// and lies inside `root`; the rest (a file or folders still to be made) is appended.
Result<std::string> confine(const std::string& root, const std::string& requested);

}  // namespace vebo
