// The file operations behind the file commands, on paths already confined.
#pragma once

#include <cstdint>
#include <string>

#include "code/roots.hpp"
#include "host/result.hpp"

namespace vebo {

inline constexpr std::uint64_t kMaxReadBytes = 50ull * 1024 * 1024;
// Text goes to the page whole, as JSON: past this, only a part of it is read.
inline constexpr std::uint64_t kMaxTextBytes = 32ull * 1024 * 1024;
// How far into a file a part may start.
inline constexpr std::uint64_t kMaxLineScanBytes = 1024ull * 1024 * 1024;

inline constexpr const char* kNotAFile = "não é um ficheiro";
inline constexpr const char* kBytesTooLarge = "ficheiro grande de mais (mais de 50 MB)";
inline constexpr const char* kTextTooLarge = "ficheiro grande de mais para o ler inteiro (mais de 32 MB)";
inline constexpr const char* kLineTooFar =
    "a linha pedida fica depois do primeiro GB do ficheiro: procura o que precisas com o grep";

// [{"name", "is_dir"}, ...] in the order the system lists them; links are not followed.
Result<json> list_dir(const std::string& dir);
// The whole regular file, at most kMaxTextBytes, which must be valid UTF-8.
Result<std::string> read_text(const std::string& path);

struct TextPart {
    std::string text;
    std::uint64_t size = 0;  // the whole file's
    bool cut = false;        // more of the file follows the text
};
// At most `max_bytes` (never over kMaxTextBytes) of a regular file from the start of line
// `from_line` (1-based; 0 counts as 1), cut back to a whole character; the text must be
// valid UTF-8. A file that ends before that line gives no text.
Result<TextPart> read_text_part(const std::string& path, std::uint64_t from_line, std::uint64_t max_bytes);
// The whole regular file, at most kMaxReadBytes.
Result<Bytes> read_bytes(const std::string& path);
// Creates missing parent folders, then replaces the file's content in one step.
Result<Done> write_text(const std::string& path, const std::string& contents);

// The computer's name ($COMPUTERNAME, else $HOSTNAME, else a fixed name) and platform.
json computer_info();

}  // namespace vebo
