// Byte strings as the system gives them, turned into text the page can take.
#pragma once

#include <string>
#include <string_view>

#include "host/os_error.hpp"

namespace vebo {

bool is_valid_utf8(std::string_view bytes);

// Where the bytes end without a last sequence cut short (bytes cut at a bound may end
// part-way through a character); anything else is left for validation to judge.
std::size_t end_of_whole_sequences(std::string_view bytes);

// The bytes read as UTF-8, each invalid sequence (its maximal ill-formed part) replaced
// by U+FFFD, so any byte string becomes text that JSON can carry.
std::string utf8_lossy(std::string_view bytes);

// Unicode white space trimmed from both ends of valid UTF-8 text.
std::string_view trim_unicode_space(std::string_view text);

}  // namespace vebo
